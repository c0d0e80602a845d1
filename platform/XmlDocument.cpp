#include "platform/XmlDocument.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace purgo::platform {

qint64 XmlEvents::line() const
{
    return m_parser ? qint64(XML_GetCurrentLineNumber(static_cast<XML_Parser>(const_cast<void *>(m_parser)))) : 0;
}

namespace {

Error xmlRefusal(const QString &why, qint64 line)
{
    return Error::platform(Error::InvalidData, QStringLiteral("not well-formed XML: %1 (line %2)").arg(why).arg(line));
}

/// The input's code units as expat reads them: bytes, or 16-bit units when the document is
/// UTF-16 (told by its byte-order mark or by a zero byte among its first two).
class RawUnits
{
public:
    explicit RawUnits(QByteArrayView data) : m_data(data)
    {
        if (data.size() < 2)
            return;
        const auto b0 = uchar(data[0]);
        const auto b1 = uchar(data[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b0 == 0 || b1 == 0) {
            m_width = 2;
            m_little = (b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0);
        }
    }
    [[nodiscard]] qsizetype width() const { return m_width; }
    /// The unit starting at byte `at`, or -1 past the end.
    [[nodiscard]] int at(qsizetype byte) const
    {
        if (byte < 0 || byte + m_width > m_data.size())
            return -1;
        if (m_width == 1)
            return uchar(m_data[byte]);
        const auto lo = uchar(m_data[byte + (m_little ? 0 : 1)]);
        const auto hi = uchar(m_data[byte + (m_little ? 1 : 0)]);
        return int(lo | (hi << 8));
    }

private:
    QByteArrayView m_data;
    qsizetype m_width = 1;
    bool m_little = true;
};

/// The first entity reference in bytes [from, to) of a start tag that is not a character
/// reference or one of XML's five predefined entities; empty when there is none. Expat has
/// already checked the tag's grammar, so every "&" in it starts a reference ending at ";".
QString undefinedEntityInTag(const RawUnits &units, qsizetype from, qsizetype to)
{
    const qsizetype w = units.width();
    for (qsizetype i = from; i < to; i += w) {
        if (units.at(i) != '&')
            continue;
        if (units.at(i + w) == '#')
            continue;
        QString name;
        qsizetype k = i + w;
        for (; k < to; k += w) {
            const int u = units.at(k);
            if (u == ';' || u < 0)
                break;
            name.append(QChar(char16_t(u)));
        }
        i = k;
        static const char *const predefined[] = {"amp", "lt", "gt", "quot", "apos"};
        bool known = false;
        for (const char *entity : predefined)
            known = known || name == QLatin1String(entity);
        if (!known)
            return name;
    }
    return {};
}

/// One run of expat over a document, with the handlers that make it strict.
class StrictXmlRun
{
public:
    StrictXmlRun(QByteArrayView data, XmlEvents &events) : m_data(data), m_units(data), m_events(events) {}

    /// Runs expat; `parserIs` is told the parser before the first event and nullptr after the last.
    template<typename ParserIs>
    Result<void> run(ParserIs &&parserIs)
    {
        if (m_data.size() > qsizetype(INT_MAX))
            return Error::platform(Error::TooLarge, QStringLiteral("XML document larger than 2 GiB"));
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
        if (!parser)
            return Error::platform(Error::IoError, QStringLiteral("no memory for the XML reader"));
        m_parser = parser.get();
        XML_Parser p = m_parser;
        XML_SetUserData(p, this);
        // No external entity is ever read: no handler loads one, and parameter entities are
        // never parsed, so a DOCTYPE's external subset stays unread.
        XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetStartDoctypeDeclHandler(p, &StrictXmlRun::onStartDoctype);
        XML_SetEntityDeclHandler(p, &StrictXmlRun::onEntityDecl);
        XML_SetSkippedEntityHandler(p, &StrictXmlRun::onSkippedEntity);
        XML_SetElementHandler(p, &StrictXmlRun::onStart, &StrictXmlRun::onEnd);
        XML_SetCharacterDataHandler(p, &StrictXmlRun::onText);
        XML_SetCdataSectionHandler(p, &StrictXmlRun::onStartCdata, &StrictXmlRun::onEndCdata);
        parserIs(p);
        const XML_Status status = XML_Parse(p, m_data.data(), int(m_data.size()), XML_TRUE);
        parserIs(nullptr);
        if (m_error)
            return *m_error;
        if (status != XML_STATUS_OK)
            return xmlRefusal(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p))),
                              qint64(XML_GetCurrentLineNumber(p)));
        return {};
    }

private:
    static StrictXmlRun &self(void *data) { return *static_cast<StrictXmlRun *>(data); }

    void stop(std::optional<Error> error)
    {
        if (!error || m_error)
            return;
        m_error = std::move(error);
        XML_StopParser(m_parser, XML_FALSE);
    }
    void refuse(const QString &why) { stop(xmlRefusal(why, qint64(XML_GetCurrentLineNumber(m_parser)))); }
    [[nodiscard]] bool stopped() const { return m_error.has_value(); }

    static void XMLCALL onStartDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *,
                                       int hasInternalSubset)
    {
        // Declarations are where XML readers disagree (entities, attribute defaults); real
        // documents of every kind read here carry none.
        if (hasInternalSubset)
            self(data).refuse(QStringLiteral("a DOCTYPE with an internal subset"));
    }
    static void XMLCALL onEntityDecl(void *data, const XML_Char *name, int, const XML_Char *, int,
                                     const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *)
    {
        self(data).refuse(QStringLiteral("entity declaration %1").arg(QString::fromUtf8(name)));
    }
    static void XMLCALL onSkippedEntity(void *data, const XML_Char *name, int)
    {
        self(data).refuse(QStringLiteral("undefined entity &%1;").arg(QString::fromUtf8(name)));
    }
    static void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
    {
        StrictXmlRun &run = self(data);
        if (run.stopped())
            return;
        // Under a DOCTYPE naming an external subset expat drops an undefined entity in an
        // attribute value without a word (it cannot know the subset does not declare it), so
        // the tag's own text is looked at: nothing but the predefined entities exists here.
        if (*attributes) {
            const qsizetype from = qsizetype(XML_GetCurrentByteIndex(run.m_parser));
            const qsizetype to = from + qsizetype(XML_GetCurrentByteCount(run.m_parser));
            if (const QString entity = undefinedEntityInTag(run.m_units, from, to); !entity.isEmpty()) {
                run.refuse(QStringLiteral("undefined entity &%1;").arg(entity));
                return;
            }
        }
        run.stop(run.m_events.startElement(name, attributes));
    }
    static void XMLCALL onEnd(void *data, const XML_Char *name)
    {
        StrictXmlRun &run = self(data);
        if (!run.stopped())
            run.stop(run.m_events.endElement(name));
    }
    static void XMLCALL onText(void *data, const XML_Char *text, int length)
    {
        StrictXmlRun &run = self(data);
        if (!run.stopped())
            run.stop(run.m_events.text(std::string_view(text, size_t(length))));
    }
    static void XMLCALL onStartCdata(void *data)
    {
        StrictXmlRun &run = self(data);
        if (!run.stopped())
            run.stop(run.m_events.startCdata());
    }
    static void XMLCALL onEndCdata(void *data)
    {
        StrictXmlRun &run = self(data);
        if (!run.stopped())
            run.stop(run.m_events.endCdata());
    }

    QByteArrayView m_data;
    RawUnits m_units;
    XmlEvents &m_events;
    XML_Parser m_parser = nullptr;
    std::optional<Error> m_error;
};

/// Builds a pugixml tree from the events, as pugixml's own parser would lay it out.
class XmlTreeBuilder final : public XmlEvents
{
public:
    XmlTreeBuilder(pugi::xml_document &document, XmlTreeOptions options)
        : m_current(document), m_options(options)
    {
    }

    std::optional<Error> startElement(const char *name, const char **attributes) override
    {
        flushText();
        pugi::xml_node element = m_current.append_child(pugi::node_element);
        if (!element || !element.set_name(name))
            return outOfMemory();
        for (const char **a = attributes; *a; a += 2) {
            pugi::xml_attribute attribute = element.append_attribute(a[0]);
            if (!attribute || !attribute.set_value(a[1]))
                return outOfMemory();
        }
        m_current = element;
        return std::nullopt;
    }
    std::optional<Error> endElement(const char *) override
    {
        flushText();
        m_current = m_current.parent();
        return failure();
    }
    std::optional<Error> text(std::string_view piece) override
    {
        m_text.append(piece);
        return std::nullopt;
    }
    std::optional<Error> startCdata() override
    {
        flushText();
        m_inCdata = true;
        return failure();
    }
    std::optional<Error> endCdata() override
    {
        pugi::xml_node cdata = m_current.append_child(pugi::node_cdata);
        if (!cdata || !cdata.set_value(m_text.c_str()))
            return outOfMemory();
        m_text.clear();
        m_inCdata = false;
        return std::nullopt;
    }

private:
    void flushText()
    {
        if (m_text.empty() || m_inCdata)
            return;
        const bool blank = m_text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!blank || m_options.keepWhitespaceText) {
            pugi::xml_node node = m_current.append_child(pugi::node_pcdata);
            m_failed = m_failed || !node || !node.set_value(m_text.c_str());
        }
        m_text.clear();
    }
    [[nodiscard]] std::optional<Error> failure() const
    {
        if (m_failed)
            return outOfMemory();
        return std::nullopt;
    }
    static Error outOfMemory() { return Error::platform(Error::TooLarge, QStringLiteral("XML document too large to hold")); }

    pugi::xml_node m_current;
    XmlTreeOptions m_options;
    std::string m_text;
    bool m_inCdata = false;
    bool m_failed = false;
};

} // namespace

Result<void> readXml(QByteArrayView data, XmlEvents &events)
{
    return StrictXmlRun(data, events).run([&events](const void *parser) { events.m_parser = parser; });
}

Result<void> readXmlDocument(QByteArrayView data, pugi::xml_document &document, XmlTreeOptions options)
{
    document.reset();
    XmlTreeBuilder builder(document, options);
    Result<void> read = readXml(data, builder);
    if (!read)
        document.reset();
    return read;
}

} // namespace purgo::platform
