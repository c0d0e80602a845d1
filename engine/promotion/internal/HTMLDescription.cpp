/*
 * Turns the XML text that describes a page into a checked HTMLDescription, and picks from such a
 * description the address to fetch. Parsing walks the children of the root once and compares their
 * names with the configured tags, while small helpers turn element text into optional numbers, so
 * that unusable text stays distinct from a real zero. The choice compares locales in one
 * normalised form and leaves the stored spelling alone. Neither step keeps state between calls.
 */
#include "engine/promotion/internal/HTMLDescription.h"

#include "platform/XmlDocument.h"

#include <pugixml.hpp>

#include <cmath>

namespace purgo::internal {

namespace {

// child_value() gives the first text directly inside the element, so text after a nested element
// is not read: 12, an element, then 3 yields "12".
QString elementText(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.child_value()).trimmed();
}

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString normalisedLocale(const QString &identifier)
{
    QString text = identifier.trimmed().toLower();
    text.replace(QLatin1Char('-'), QLatin1Char('_'));
    return text;
}

} // namespace

std::optional<HTMLDescription> parseHTMLDescription(const QByteArray &xml, const HTMLDescriptionTags &tags)
{
    if (xml.isEmpty() || xml.size() > MaxHTMLDescriptionSize || tags.root.isEmpty())
        return std::nullopt;
    // The description is an XML document (it describes a page; it is no HTML itself): read by
    // the one strict XML reader, no DOCTYPE loaded, no entity of the document's own.
    pugi::xml_document document;
    if (!platform::readXmlDocument(xml, document).ok())
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (QString::fromUtf8(root.name()) != tags.root)
        return std::nullopt;

    HTMLDescription description;
    bool hasVersion = false;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        // An empty tag setting switches its field off. The first version element decides: "3" is
        // taken, while "3.1" or no text refuses the whole description.
        if (!tags.version.isEmpty() && name == tags.version && !hasVersion) {
            const std::optional<qint64> version = wholeNumber(elementText(child));
            if (!version)
                return std::nullopt;
            description.version = *version;
            hasVersion = true;
        } else if (!tags.majorVersion.isEmpty() && name == tags.majorVersion && !description.majorVersion) {
            // Text that is no whole number leaves the field unset, so a later element of the same
            // name can still fill it; width and height work alike.
            description.majorVersion = wholeNumber(elementText(child));
        } else if (!tags.width.isEmpty() && name == tags.width && !description.width) {
            description.width = finiteNumber(elementText(child));
        } else if (!tags.height.isEmpty() && name == tags.height && !description.height) {
            description.height = finiteNumber(elementText(child));
        } else if (!tags.contentUrl.isEmpty() && name == tags.contentUrl) {
            const QString url = elementText(child);
            // A missing locale attribute reads as an empty string, which is how the content
            // without a locale is marked.
            if (!url.isEmpty())
                description.contents.append({QString::fromUtf8(child.attribute("locale").value()).trimmed(), url});
        } else if (!tags.customData.isEmpty() && name == tags.customData) {
            // Inserting replaces, so of two items with the same name the later text stays.
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                if (item.type() == pugi::node_element)
                    description.customData.insert(QString::fromUtf8(item.name()), elementText(item));
            }
        }
    }
    if (!hasVersion || description.contents.isEmpty())
        return std::nullopt;
    return description;
}

QString chooseHTMLContentUrl(const HTMLDescription &description, const QStringList &localeIdentifiers)
{
    // The outer loop runs over the wanted locales, so their order outranks the order in the
    // document. Locales match whole: "de_DE" does not find "de", which must be listed too.
    for (const QString &identifier : localeIdentifiers) {
        const QString wanted = normalisedLocale(identifier);
        if (wanted.isEmpty())
            continue;
        for (const HTMLDescriptionContent &content : description.contents) {
            if (normalisedLocale(content.locale) == wanted)
                return content.url;
        }
    }
    for (const HTMLDescriptionContent &content : description.contents) {
        if (content.locale.isEmpty())
            return content.url;
    }
    // A parsed description has at least one content; the empty string is for one built by hand
    // without any.
    return description.contents.isEmpty() ? QString() : description.contents.first().url;
}

} // namespace purgo::internal
