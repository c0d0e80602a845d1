/*
 * Answers look-ups of type identifiers from one table that joins declarations registered at run
 * time with a built-in list. The table is built on the first look-up and then shared: each look-up
 * takes a reference to it under the registry's lock and reads it after the lock is released, since
 * a finished table is not changed again. Registering or resetting alters the list of registrations
 * and drops the table, so the next look-up builds a new one. Order decides conflicts, as a tag
 * belongs to the first declaration that lists it.
 */
#include "platform/UniformTypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <mutex>

namespace purgo::platform {

namespace {

// The shipped types: identifier, description, extensions, MIME types and OSTypes (separated by
// blanks; the first extension is the preferred one).
struct ShippedType
{
    const char *identifier;
    const char *description;
    // An empty string in this or the next two fields means no tags of that class;
    // declarationOfShipped then leaves the class out.
    const char *extensions;
    const char *mimeTypes;
    const char *osTypes;
};

// Row order matters: when two rows list the same tag, the earlier one gets it. Keep the text
// ASCII, as it is read with fromLatin1 and a UTF-8 character beyond ASCII would come out as
// several wrong ones.
constexpr ShippedType kShippedTypes[] = {
    {"public.plain-text", "plain text document", "txt text", "text/plain", "TEXT"},
    {"public.utf8-plain-text", "Unicode (UTF-8) text", "", "", "utf8"},
    {"public.html", "HTML document", "html htm shtml", "text/html", "HTML"},
    {"public.xml", "XML document", "xml", "application/xml text/xml", ""},
    {"public.json", "JSON document", "json", "application/json", ""},
    {"public.comma-separated-values-text", "comma-separated values", "csv", "text/csv", ""},
    {"public.rtf", "rich text document", "rtf", "text/rtf application/rtf", "RTF "},
    {"net.daringfireball.markdown", "Markdown document", "md markdown", "text/markdown", ""},
    {"com.adobe.pdf", "PDF document", "pdf", "application/pdf", "PDF "},
    {"public.jpeg", "JPEG image", "jpg jpeg jpe", "image/jpeg", "JPEG"},
    {"public.png", "PNG image", "png", "image/png", "PNGf"},
    {"com.compuserve.gif", "GIF image", "gif", "image/gif", "GIFf"},
    {"public.tiff", "TIFF image", "tiff tif", "image/tiff", "TIFF"},
    {"com.microsoft.bmp", "Windows bitmap image", "bmp", "image/bmp", "BMP "},
    {"public.heic", "HEIF image", "heic", "image/heic", ""},
    {"org.webmproject.webp", "WebP image", "webp", "image/webp", ""},
    {"public.svg-image", "SVG image", "svg svgz", "image/svg+xml", ""},
    {"com.apple.icns", "Apple icon image", "icns", "image/x-icns", "icns"},
    {"public.mp3", "MP3 audio", "mp3", "audio/mpeg audio/mp3", "MPG3"},
    {"com.microsoft.waveform-audio", "Waveform audio", "wav wave", "audio/wav audio/x-wav", "WAVE"},
    {"public.aiff-audio", "AIFF audio", "aiff aif", "audio/aiff", "AIFF"},
    {"org.xiph.flac", "FLAC audio", "flac", "audio/flac", ""},
    {"public.mpeg-4-audio", "MPEG-4 audio", "m4a", "audio/mp4", ""},
    {"public.mpeg-4", "MPEG-4 movie", "mp4 m4v", "video/mp4", "mpg4"},
    {"com.apple.quicktime-movie", "QuickTime movie", "mov qt", "video/quicktime", "MooV"},
    {"public.avi", "AVI movie", "avi", "video/avi video/x-msvideo", ""},
    {"org.matroska.mkv", "Matroska video", "mkv", "video/x-matroska", ""},
    {"public.zip-archive", "ZIP archive", "zip", "application/zip", "ZIP "},
    {"org.gnu.gnu-zip-archive", "gzip compressed archive", "gz gzip", "application/gzip application/x-gzip", ""},
    {"public.tar-archive", "tar archive", "tar", "application/x-tar", ""},
    {"org.7-zip.7-zip-archive", "7-Zip archive", "7z", "application/x-7z-compressed", ""},
    {"com.apple.disk-image-udif", "disk image", "dmg", "application/x-apple-diskimage", ""},
    {"com.apple.installer-package-archive", "installer package", "pkg", "application/x-newton-compatible-pkg", ""},
    {"public.c-source", "C source", "c", "text/x-c", ""},
    {"public.c-plus-plus-source", "C++ source", "cpp cc cxx", "text/x-c++", ""},
    {"public.c-header", "C header", "h", "", ""},
    {"public.python-script", "Python script", "py", "text/x-python-script", ""},
    {"public.shell-script", "shell script", "sh command", "application/x-sh", ""},
    {"com.netscape.javascript-source", "JavaScript script", "js", "text/javascript", ""},
    {"public.css", "CSS style sheet", "css", "text/css", ""},
    {"com.microsoft.word.doc", "Microsoft Word 97 document", "doc", "application/msword", "W8BN"},
    {"org.openxmlformats.wordprocessingml.document", "Microsoft Word document", "docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document", ""},
    {"com.microsoft.excel.xls", "Microsoft Excel 97 spreadsheet", "xls", "application/vnd.ms-excel", "XLS8"},
    {"org.openxmlformats.spreadsheetml.sheet", "Microsoft Excel spreadsheet", "xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", ""},
    {"org.openxmlformats.presentationml.presentation", "Microsoft PowerPoint presentation", "pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation", ""},
    {"org.oasis-open.opendocument.text", "OpenDocument text", "odt", "application/vnd.oasis.opendocument.text", ""},
    {"public.vcard", "vCard", "vcf vcard", "text/vcard text/x-vcard", "vCrd"},
    {"com.apple.ical.ics", "iCalendar file", "ics", "text/calendar", "iCal"},
    {"public.url", "URL", "url", "", ""},
    {"com.apple.property-list", "property list", "plist", "application/x-plist", ""},
    {"org.idpf.epub-container", "EPUB book", "epub", "application/epub+zip", ""},
    {"public.font", "font", "", "", ""},
    {"public.truetype-ttf-font", "TrueType font", "ttf", "font/ttf", "tfil"},
    {"public.opentype-font", "OpenType font", "otf", "font/otf", "OTTO"},
};

QStringList typeWords(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives a built-in row the shape of a registered declaration, so that TypeTable::add handles both
// alike. For public.json the tag table gets the lists {json} and {application/json} and no OSType
// key; public.font has no tags, so its declaration has no tag table.
QVariantMap declarationOfShipped(const ShippedType &type)
{
    QVariantMap tags;
    const auto add = [&tags](const QString &tagClass, const QStringList &values) {
        if (!values.isEmpty())
            tags.insert(tagClass, values);
    };
    add(UniformTypes::FilenameExtensionTag, typeWords(type.extensions));
    add(UniformTypes::MIMETypeTag, typeWords(type.mimeTypes));
    add(UniformTypes::OSTypeTag, typeWords(type.osTypes));
    QVariantMap declaration{{UniformTypes::IdentifierKey, QString::fromLatin1(type.identifier)},
                            {UniformTypes::DescriptionKey, QString::fromLatin1(type.description)}};
    if (!tags.isEmpty())
        declaration.insert(UniformTypes::TagSpecificationKey, tags);
    return declaration;
}

// These strings are the keys of a declaration's tag table and so of TypeTable::byTag; a new tag
// class needs its key here before look-ups can find its tags.
QString tagClassKey(TypeTagClass tagClass)
{
    switch (tagClass) {
    case TypeTagClass::MIMEType:
        return UniformTypes::MIMETypeTag;
    case TypeTagClass::OSType:
        return UniformTypes::OSTypeTag;
    case TypeTagClass::FilenameExtension:
        return UniformTypes::FilenameExtensionTag;
    }
    return QString();
}

// The registered and the shipped declarations, in look-up order, with a tag index.
struct TypeTable
{
    // Both indexes hold positions in this list, so entries may be appended but not removed or
    // moved.
    QList<QVariantMap> declarations;
    QHash<QString, qsizetype> byIdentifier; // lower case
    QHash<QString, QHash<QString, qsizetype>> byTag; // tag class -> lower-case tag -> first declaration

    // Expects an identifier not yet in the table: the insert into byIdentifier would replace the
    // earlier position, which is why currentTypeTable checks first.
    void add(const QVariantMap &declaration)
    {
        const qsizetype index = declarations.size();
        declarations.append(declaration);
        const QString id = declaration.value(UniformTypes::IdentifierKey).toString().toLower();
        byIdentifier.insert(id, index);
        const QVariantMap tags = declaration.value(UniformTypes::TagSpecificationKey).toMap();
        for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
            QStringList values;
            // A tag class may hold one string or a list; a value of another type adds no tags, but
            // the declaration can still be found by its identifier.
            if (it.value().typeId() == QMetaType::QString)
                values = {it.value().toString()};
            else if (it.value().typeId() == QMetaType::QVariantList || it.value().typeId() == QMetaType::QStringList)
                values = it.value().toStringList();
            QHash<QString, qsizetype> &tagIndex = byTag[it.key()];
            for (const QString &value : std::as_const(values)) {
                // OSTypes keep their letter case, so TEXT and text are different tags, while TXT
                // and txt are one extension. preferredIdentifierForTag must fold its key in the
                // same way or the look-up misses.
                const QString key = it.key() == UniformTypes::OSTypeTag ? value : value.toLower();
                // The first declaration keeps the tag. If a registered type at position 0 lists
                // txt, public.plain-text later gets only text of its two extensions.
                if (!tagIndex.contains(key))
                    tagIndex.insert(key, index);
            }
        }
    }
};

// State shared by all threads; lock guards the other two members. registered keeps the order of
// registration, including older declarations of the same identifier, and table is null whenever it
// has to be built again.
struct TypeRegistry
{
    std::mutex lock;
    QList<QVariantMap> registered;
    std::shared_ptr<const TypeTable> table;
};

TypeRegistry &typeRegistry()
{
    static TypeRegistry registry;
    return registry;
}

// Returns the current table, building it first when there is none. The lock is held during the
// build, so threads arriving meanwhile wait and get the same table. The shared pointer keeps a
// caller's table alive even after the registry has dropped it.
std::shared_ptr<const TypeTable> currentTypeTable()
{
    TypeRegistry &registry = typeRegistry();
    std::lock_guard guard(registry.lock);
    if (!registry.table) {
        auto table = std::make_shared<TypeTable>();
        // Registered declarations first (newest first), so that they win over shipped ones.
        for (qsizetype i = registry.registered.size() - 1; i >= 0; --i) {
            // After registering A, B and a new A, the new A and B go in and the old A is skipped
            // whole: its tags are not indexed either.
            const QString id = registry.registered.at(i).value(UniformTypes::IdentifierKey).toString().toLower();
            if (!table->byIdentifier.contains(id))
                table->add(registry.registered.at(i));
        }
        for (const ShippedType &type : kShippedTypes) {
            // A registered identifier hides the whole built-in row. Registering public.json
            // without tags leaves the extension json without a type, unless another registration
            // lists it.
            if (!table->byIdentifier.contains(QString::fromLatin1(type.identifier).toLower()))
                table->add(declarationOfShipped(type));
        }
        registry.table = std::move(table);
    }
    return registry.table;
}

} // namespace

std::optional<QString> UniformTypes::preferredIdentifierForTag(TypeTagClass tagClass, const QString &tag)
{
    if (tag.isEmpty())
        return std::nullopt;
    const auto table = currentTypeTable();
    const auto classIndex = table->byTag.constFind(tagClassKey(tagClass));
    if (classIndex == table->byTag.cend())
        return std::nullopt;
    const QString key = tagClass == TypeTagClass::OSType ? tag : tag.toLower();
    const auto found = classIndex->constFind(key);
    if (found == classIndex->cend())
        return std::nullopt;
    return table->declarations.at(*found).value(IdentifierKey).toString();
}

std::optional<QVariantMap> UniformTypes::declaration(const QString &identifier)
{
    const auto table = currentTypeTable();
    const auto found = table->byIdentifier.constFind(identifier.toLower());
    if (found == table->byIdentifier.cend())
        return std::nullopt;
    return table->declarations.at(*found);
}

// An unknown type, a missing description, one that is not a string and an empty one all give
// nothing, so a caller never gets an empty text.
std::optional<QString> UniformTypes::description(const QString &identifier)
{
    const auto found = declaration(identifier);
    if (!found)
        return std::nullopt;
    const QVariant text = found->value(DescriptionKey);
    if (text.typeId() != QMetaType::QString || text.toString().isEmpty())
        return std::nullopt;
    return text.toString();
}

void UniformTypes::registerDeclaration(const QVariantMap &declaration)
{
    // A missing identifier gives an invalid QVariant, whose type is not QString, so it is ignored
    // here too, without any report.
    if (declaration.value(IdentifierKey).typeId() != QMetaType::QString)
        return;
    TypeRegistry &registry = typeRegistry();
    std::lock_guard guard(registry.lock);
    registry.registered.append(declaration);
    // Dropped under the same lock as the append, so a look-up that starts after this returns sees
    // the new declaration. Look-ups already holding the old table finish with it.
    registry.table.reset();
}

void UniformTypes::resetRegistrations()
{
    TypeRegistry &registry = typeRegistry();
    std::lock_guard guard(registry.lock);
    registry.registered.clear();
    registry.table.reset();
}

} // namespace purgo::platform
