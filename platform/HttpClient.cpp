#include "platform/HttpClient.h"

namespace purgo::platform {

QByteArray HttpResponse::header(const QByteArray &) const { return {}; }
Result<HttpResponse> HttpClient::send(const HttpRequest &) { return Error::platform(Error::Unsupported, {}); }
Result<HttpResponse> HttpClient::get(const QUrl &, const HttpHeaders &) { return Error::platform(Error::Unsupported, {}); }
Result<HttpResponse> HttpClient::post(const QUrl &, const QByteArray &, const QByteArray &, const HttpHeaders &) { return Error::platform(Error::Unsupported, {}); }
Result<HttpResponse> HttpClient::postMultipart(const QUrl &, const QList<HttpFormPart> &, const HttpHeaders &) { return Error::platform(Error::Unsupported, {}); }
void HttpClient::sendAsync(const HttpRequest &, QObject *, std::function<void(const Result<HttpResponse> &)>) {}

} // namespace purgo::platform
