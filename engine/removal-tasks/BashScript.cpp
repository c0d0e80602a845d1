#include "engine/removal-tasks/BashScript.h"

#include "platform/Dispatch.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace purgo {

void buildScriptAsync(const BashScriptPtr &script, std::function<void(const QString &)> completion)
{
    if (!script)
        return;
    auto work = [script, completion = std::move(completion)] {
        const QString text = script->buildScript();
        if (completion)
            completion(text);
    };
    if (script->allowBackgroundBuild())
        platform::DispatchQueue::global(platform::QualityOfService::Background).async(std::move(work));
    else
        platform::onMain(std::move(work));
}

std::optional<QList<platform::Error>> errorsFromOutput(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<platform::Error> errors;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(QLatin1String("TQERROR;")))
            continue;
        const QStringList pieces = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (pieces.size() != 3 || pieces.at(0) != QLatin1String("TQERROR")
            || pieces.at(1) != QLatin1String("1"))
            continue;
        // Digits with an optional sign and nothing else (no spaces around them).
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = number.match(pieces.at(2)).hasMatch();
        const int code = ok ? pieces.at(2).toInt(&ok) : 0;
        if (!ok)
            continue;
        QString message;
        qsizetype j = i + 1;
        for (; j < lines.size(); ++j) {
            if (lines.at(j) == QLatin1String("TQERROREND"))
                break;
            if (!message.isEmpty())
                message += QLatin1Char('\n');
            message += lines.at(j);
        }
        errors.append(platform::Error(BashTaskErrorDomain, code, message));
        i = j; // lines inside a block are not read as new blocks
    }
    if (errors.isEmpty())
        return std::nullopt;
    return errors;
}

std::optional<QList<platform::Error>> errorsFromOutputFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return errorsFromOutput(QString::fromUtf8(file.readAll()));
}

} // namespace purgo
