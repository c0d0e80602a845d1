#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArrayView>

#include <pugixml.hpp>

#include <optional>
#include <string_view>

namespace purgo::platform {

/// The one XML reader of the suite: every XML document the programs read (feeds, property
/// lists, rule documents, manifests, caches) goes through `readXml`, on expat, so that there is
/// one idea of what a well-formed document is.
///
/// A document is read whole and strictly. Refused (InvalidData, with expat's reason and the
/// line): anything that is not well-formed XML (a bare "&", a mismatched tag, a second root
/// element, text after the root); a DOCTYPE with an internal subset and any entity declaration;
/// a reference to an entity that is not one of XML's five predefined ones, in text or in an
/// attribute value, also under a DOCTYPE naming an external subset, where expat alone would
/// pass it over. An external subset is never loaded: a DOCTYPE that only names one (the
/// property list's `-//Apple//DTD PLIST 1.0//EN`) is accepted and ignored. A document over
/// 2 GiB is TooLarge. Element and attribute names are taken as written ("sparkle:version"), as
/// XPath over the tree expects; namespaces are not resolved. The cost is linear in the input,
/// also for one element with a great many attributes.
class XmlEvents
{
public:
    virtual ~XmlEvents() = default;

    /// `attributes` is expat's list: name, value, name, value, ..., nullptr. An error stops the
    /// reading and is what `readXml` answers.
    virtual std::optional<Error> startElement(const char *name, const char **attributes) = 0;
    virtual std::optional<Error> endElement(const char *name) = 0;
    /// Character data, entities and character references resolved, line ends normalised; one
    /// run of text may come in several pieces.
    virtual std::optional<Error> text(std::string_view piece) = 0;
    virtual std::optional<Error> startCdata() { return std::nullopt; }
    virtual std::optional<Error> endCdata() { return std::nullopt; }

    /// The line of the event being handled (1-based), for messages.
    [[nodiscard]] qint64 line() const;

private:
    friend Result<void> readXml(QByteArrayView data, XmlEvents &events);
    const void *m_parser = nullptr; // expat's, while `readXml` runs
};

/// Reads `data` strictly, handing its events to `events` in document order.
[[nodiscard]] Result<void> readXml(QByteArrayView data, XmlEvents &events);

struct XmlTreeOptions
{
    /// Keep text nodes that hold only white space (pugixml's parse_ws_pcdata); dropped by default.
    bool keepWhitespaceText = false;
};

/// Reads `data` strictly (as `readXml`) into `document`, which is cleared first: elements with
/// their attributes in order, text and CDATA nodes; no declaration, DOCTYPE, comment or
/// processing-instruction nodes. On an error `document` is left empty.
[[nodiscard]] Result<void> readXmlDocument(QByteArrayView data, pugi::xml_document &document,
                                           XmlTreeOptions options = {});

} // namespace purgo::platform
