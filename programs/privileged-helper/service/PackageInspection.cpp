/*
 * Works out what an installer package would put where, and refuses packages whose documents it
 * cannot fully account for. `expandPackage` unpacks the package, finds its component folders,
 * checks the Distribution and then each PackageInfo, and only then hands out components.
 * `payloadMembers` and `unpackBundleRecords` take such a component and read its payload. The
 * functions that parse a text do so through `strictDocument`, so malformed XML gives an empty
 * result or a refusal, never a partial reading. Nothing is remembered between calls; running
 * totals belong to the caller and come in by pointer.
 */
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/ArchiveExtractor.h"
#include "platform/OwnedFd.h"
#include "platform/SystemRoot.h"
#include "platform/TempDir.h"
#include "platform/XmlDocument.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

// Holds for PackageInfo texts as well as the Distribution; `readUtf8File` gives nothing for a
// longer file.
constexpr qint64 MaxDistributionBytes = 4 * 1024 * 1024;
// `unpackBundleRecords` allows twice this, as it unpacks two property lists.
constexpr qint64 MaxInfoPlistBytes = 4 * 1024 * 1024;

// An empty list of folders gives false, so `appPathsFrom` then keeps no path.
bool strictlyInsideAny(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (platform::SystemRoot::isStrictlyInside(path, folder))
            return true;
    }
    return false;
}

/// The document a PackageInfo or Distribution text is, read strictly; nothing when it is no
/// well-formed XML (then `why` says why).
std::optional<pugi::xml_document> strictDocument(const QString &text, QString *why = nullptr)
{
    // The document owns its nodes and is filled where it stands. Nodes taken from it are handles,
    // so a caller must keep the returned document alive while it uses them.
    std::optional<pugi::xml_document> document(std::in_place);
    const platform::Result<void> read = platform::readXmlDocument(text.toUtf8(), *document);
    if (!read) {
        if (why)
            *why = read.error().message();
        return std::nullopt;
    }
    return document;
}

// The parser was given UTF-8 and keeps names and values in it. A missing attribute or a null node
// yields an empty string here, not a null pointer.
QString fromXml(const char *text)
{
    return QString::fromUtf8(text);
}

/// What the listing understands of one kind of document: each element it knows, with the
/// attributes it knows of it. Names are compared exactly, as the installer compares them.
using Understood = QHash<QByteArray, QSet<QByteArray>>;

// An entry lets something through `packageInfoRefusal`, so whoever adds one must make sure the
// code reading the document copes with it. An empty set allows the element without attributes:
// `<strict-identifier/>` passes, `<strict-identifier x="1"/>` is refused. The table is built once,
// on the first call.
const Understood &packageInfoVocabulary()
{
    static const Understood vocabulary{
        {"pkg-info",
         {"format-version", "identifier", "version", "install-location", "auth", "generator-version", "overwrite-permissions",
          "followSymLinks", "useHFSPlusCompression", "postinstall-action", "preserve-xattr", "minimum-system-version"}},
        {"payload", {"numberOfFiles", "installKBytes"}},
        {"bundle", {"id", "path", "CFBundleShortVersionString", "CFBundleVersion", "SourceVersion", "BuildVersion"}},
        {"bundle-version", {}},
        {"strict-identifier", {}},
        {"dont-obsolete", {}},
        {"atomic-update", {}},
        // Scripts are understood to refuse the package for them.
        {"scripts", {}},
        {"preinstall", {"file", "component-id"}},
        {"postinstall", {"file", "component-id"}},
        {"preupgrade", {"file", "component-id"}},
        {"postupgrade", {"file", "component-id"}},
    };
    return vocabulary;
}

// `page` is shared by the six elements that show a text or picture. No entry lists
// `customLocation`: `distributionPaths` reads that attribute, but `distributionRefusal` refuses a
// Distribution that carries it.
const Understood &distributionVocabulary()
{
    static const QSet<QByteArray> page{"file", "mime-type", "uti", "alignment", "scaling", "language"};
    static const Understood vocabulary{
        {"installer-gui-script", {"minSpecVersion", "authoringTool", "authoringToolVersion", "authoringToolBuild"}},
        {"installer-script", {"minSpecVersion", "authoringTool", "authoringToolVersion", "authoringToolBuild"}},
        {"title", {}},
        {"options", {"customize", "require-scripts", "rootVolumeOnly", "hostArchitectures", "allow-external-scripts"}},
        {"domains", {"enable_anywhere", "enable_localSystem", "enable_currentUserHome"}},
        {"choices-outline", {"ui"}},
        {"line", {"choice"}},
        {"choice",
         {"id", "title", "description", "description-mime-type", "tooltip", "visible", "selected", "enabled", "start_selected",
          "start_enabled", "start_visible"}},
        {"pkg-ref", {"id", "version", "installKBytes", "auth", "onConclusion", "packageIdentifier", "active"}},
        {"bundle-version", {}},
        {"bundle", {"id", "path", "CFBundleShortVersionString", "CFBundleVersion"}},
        {"must-close", {}},
        {"app", {"id"}},
        {"allowed-os-versions", {}},
        {"os-version", {"min", "before"}},
        {"product", {"id", "version"}},
        {"background", page},
        {"background-darkAqua", page},
        {"welcome", page},
        {"readme", page},
        {"license", page},
        {"conclusion", page},
        // Scripts are understood to refuse the package for them.
        {"script", {}},
        {"installation-check", {"script"}},
        {"volume-check", {"script"}},
    };
    return vocabulary;
}

/// Why `document` holds an element or attribute `vocabulary` does not know, or nothing.
std::optional<QString> notUnderstood(const pugi::xml_node &root, const Understood &vocabulary)
{
    // The walker writes its finding here through a pointer; it stays empty when the walk reaches
    // the end. Only names are compared, not where an element stands in the tree or what its
    // attributes say.
    std::optional<QString> refusal;
    struct Walker : pugi::xml_tree_walker
    {
        const Understood *vocabulary = nullptr;
        std::optional<QString> *refusal = nullptr;
        bool for_each(pugi::xml_node &node) override
        {
            // Text and other nodes that are no elements have nothing to look up; returning true
            // goes on with the walk.
            if (node.type() != pugi::node_element)
                return true;
            const auto known = vocabulary->constFind(QByteArray(node.name()));
            if (known == vocabulary->cend()) {
                *refusal = QStringLiteral("holds <%1>, which root does not read").arg(fromXml(node.name()));
                // False ends the walk, so the message is about the first thing not known.
                return false;
            }
            for (const pugi::xml_attribute &attribute : node.attributes()) {
                if (!known->contains(QByteArray(attribute.name()))) {
                    *refusal = QStringLiteral("holds %1 on <%2>, which root does not read").arg(fromXml(attribute.name()), fromXml(node.name()));
                    return false;
                }
            }
            return true;
        }
    } walker;
    walker.vocabulary = &vocabulary;
    walker.refusal = &refusal;
    pugi::xml_node top = root;
    // `traverse` visits the nodes below the one it is called on but not that node itself, so the
    // root element is checked by hand first.
    if (!walker.for_each(top))
        return refusal;
    top.traverse(walker);
    return refusal;
}

/// The root element of a strictly read PackageInfo, when it is one.
std::optional<pugi::xml_node> packageInfoRoot(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    // A document without a root element gives a null node, whose name is empty, so it fails this
    // comparison too.
    if (std::strcmp(root.name(), "pkg-info") != 0)
        return std::nullopt;
    // A handle into `document`, usable only as long as the document lives.
    return root;
}

} // namespace

QStringList PackageInspection::applicationFolders(const QString &userHome)
{
    QStringList folders{platform::SystemRoot::resolve(QStringLiteral("/Applications")),
                        platform::SystemRoot::resolve(QStringLiteral("/Library/Input Methods"))};
    // Without this test an empty home would add a plain "/Applications" as if it were the user's
    // own folder.
    if (!userHome.isEmpty())
        folders << QDir::cleanPath(userHome + QStringLiteral("/Applications"));
    return folders;
}

PackageInspection::DistributionPaths PackageInspection::distributionPaths(const QString &text)
{
    DistributionPaths paths;
    // A text that cannot be parsed gives the same empty result as one that names no paths; the
    // caller cannot tell them apart.
    const std::optional<pugi::xml_document> document = strictDocument(text);
    if (!document)
        return paths;
    for (const pugi::xpath_node &found : document->select_nodes("//*")) {
        for (const pugi::xml_attribute &attribute : found.node().attributes()) {
            // Attributes are looked at on every element, whatever its name. The first
            // `customLocation` that is not empty counts and later ones are ignored; a `path` must
            // be longer than the four characters of ".app" itself.
            const QByteArray name(attribute.name());
            const QString value = fromXml(attribute.value());
            if (name == "customLocation" && !paths.customLocation && !value.isEmpty())
                paths.customLocation = value;
            else if (name == "path" && value.endsWith(QLatin1String(".app")) && value.size() > 4)
                paths.values << value;
        }
    }
    return paths;
}

// Gives nothing both for a text that is not well-formed and for one without a usable application
// path.
std::optional<QSet<QString>> PackageInspection::distributionAppPaths(const QString &text, const QStringList &folders)
{
    return appPathsFrom(distributionPaths(text), folders);
}

std::optional<QSet<QString>> PackageInspection::appPathsFrom(const DistributionPaths &paths, const QStringList &folders)
{
    const std::optional<QString> &custom = paths.customLocation;
    QStringList formed;
    for (const QString &s : paths.values) {
        // Tested again, since `paths` is an argument and need not have been filled by
        // `distributionPaths`.
        if (!s.endsWith(QLatin1String(".app")))
            continue;
        // "/Applications/A.app" stays as it is and "Applications/A.app" gains a leading slash.
        // "A.app" becomes "/opt/A.app" under a custom location of "/opt" and "/Applications/A.app"
        // without one.
        QString logical;
        if (s.startsWith(QLatin1Char('/')))
            logical = s;
        else if (s.startsWith(QLatin1String("Applications/")))
            logical = QLatin1Char('/') + s;
        else if (custom)
            logical = *custom + (custom->endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + s;
        else
            logical = QStringLiteral("/Applications/") + s;
        // A custom location that is not absolute ends here: "opt" makes "opt/A.app", which is
        // dropped.
        if (!logical.startsWith(QLatin1Char('/')) || logical.contains(QChar(0)))
            continue;
        // Cleaning comes before the folder test, so that ".." is folded first:
        // "/Applications/../etc/X.app" is judged as "/etc/X.app", not by how it begins.
        const QString physical = platform::SystemRoot::resolve(QDir::cleanPath(logical));
        if (physical.endsWith(QLatin1String(".app")) && strictlyInsideAny(physical, folders) && !formed.contains(physical))
            formed << physical;
    }
    // An application inside another is part of it and not one to list: with "/Applications/A.app"
    // formed, "/Applications/A.app/Contents/B.app" is dropped. Each path is compared with all that
    // were formed, not with those kept so far, so their order does not matter.
    QSet<QString> kept;
    for (const QString &path : formed) {
        bool nested = false;
        for (const QString &other : formed)
            nested = nested || (other != path && platform::SystemRoot::isStrictlyInside(path, other));
        if (!nested)
            kept.insert(path);
    }
    // No value, rather than an empty set, is what makes `expectedAppPaths` fall back to the
    // application's name.
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

bool PackageInspection::isTableOfContentsMember(const QByteArray &name)
{
    if (name == "Distribution" || name == "PackageInfo")
        return true;
    // A component's own folder and its PackageInfo; never payloads, scripts or resources.
    const QList<QByteArray> parts = name.split('/');
    // A folder's name may come with or without a trailing slash: "Foo.pkg" splits into one part,
    // "Foo.pkg/" into two with the second empty. An empty name splits into one empty part and is
    // turned down.
    if (parts.size() == 1 || (parts.size() == 2 && parts[1].isEmpty()))
        return !parts[0].isEmpty();
    // "Foo.pkg/PackageInfo" is taken; "Foo.pkg/Payload" has the wrong second part and
    // "Foo.pkg/Resources/PackageInfo" has three.
    return parts.size() == 2 && !parts[0].isEmpty() && parts[1] == "PackageInfo";
}

platform::Result<void> PackageInspection::expandTableOfContents(const QString &packagePath, const QString &destination)
{
    platform::ArchiveExtractor::Options options;
    // Only short texts are wanted here, and `packageInfoTextsIn` takes none above 4 MiB, so 64 MiB
    // leaves room for sixteen of the longest.
    options.limits.maxTotalBytes = 64ll * 1024 * 1024;
    options.limits.maxEntries = 10000;
    options.memberFilter = &isTableOfContentsMember;
    return platform::ArchiveExtractor::extract(packagePath, destination, options);
}

ScratchFolder::ScratchFolder(const QString &prefix)
{
    // When no folder can be made, `m_path` stays empty, which is the only sign of the failure.
    if (const platform::Result<QString> made = platform::TempDir::createFolder(prefix))
        m_path = *made;
}

ScratchFolder::~ScratchFolder()
{
    // The test matters: a `QDir` made from an empty path means the current folder, and
    // `removeRecursively` would empty that instead.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

std::optional<QString> PackageInspection::readUtf8File(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    // `isFile` follows links, so links are ruled out separately. The size is looked at before
    // anything is read, which keeps an overlong file out of memory.
    if (QFileInfo(path).isSymLink() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    // `Stateless` takes the bytes as the whole text, so a character cut off at the end counts as
    // an error instead of being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a `QString`, so the text must be made
    // before `hasError` is asked.
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool PackageInspection::declaresBundleIdentifier(const QString &packageInfoText, const QString &identifier)
{
    // A `<bundle>` without an `id` reads as an empty string, which an empty identifier would
    // match.
    if (identifier.isEmpty())
        return false;
    const std::optional<pugi::xml_document> document = strictDocument(packageInfoText);
    const std::optional<pugi::xml_node> root = document ? packageInfoRoot(*document) : std::nullopt;
    if (!root)
        return false;
    const QByteArray wanted = identifier.toUtf8();
    // Bundles at any depth count here, also those inside another bundle, which
    // `declaredBundlePaths` leaves out.
    for (const pugi::xpath_node &bundle : root->select_nodes(".//bundle"))
        if (wanted == bundle.node().attribute("id").value())
            return true;
    return false;
}

QStringList PackageInspection::packageInfoTextsIn(const QString &folder)
{
    // A package that is a single component has its PackageInfo at the top; otherwise each
    // component's folder holds one. Both places are tried, the top first and then the folders by
    // name.
    QStringList infos{folder + QStringLiteral("/PackageInfo")};
    const QStringList components = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &component : components)
        infos << folder + QLatin1Char('/') + component + QStringLiteral("/PackageInfo");
    QStringList texts;
    for (const QString &info : infos) {
        // A PackageInfo that is missing or unreadable is passed over, so there may be fewer texts
        // than folders, and a text's position does not tell which folder it came from.
        if (const std::optional<QString> text = readUtf8File(info, MaxDistributionBytes))
            texts << *text;
    }
    return texts;
}

std::optional<QString> PackageInspection::packageInfoInstallLocation(const QString &packageInfoText)
{
    const std::optional<pugi::xml_document> document = strictDocument(packageInfoText);
    const std::optional<pugi::xml_node> root = document ? packageInfoRoot(*document) : std::nullopt;
    if (!root)
        return std::nullopt;
    const pugi::xml_attribute attribute = root->attribute("install-location");
    // A missing attribute means the root folder, while one that is there but empty or relative
    // gives nothing: "" and "Applications" both fail the test below, and "/Applications/" becomes
    // "/Applications".
    if (!attribute)
        return QStringLiteral("/");
    const QString location = fromXml(attribute.value());
    if (!location.startsWith(QLatin1Char('/')) || location.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(location);
}

QStringList PackageInspection::declaredBundlePaths(const QString &packageInfoText, const QString &identifier)
{
    QStringList paths;
    const std::optional<QString> location = packageInfoInstallLocation(packageInfoText);
    if (!location || identifier.isEmpty())
        return paths;
    // Parsed a second time but used without a check: `location` has a value only when this same
    // text was well-formed and had a `pkg-info` root.
    const std::optional<pugi::xml_document> document = strictDocument(packageInfoText);
    const QByteArray wanted = identifier.toUtf8();
    // Only the outermost bundles are applications of their own: a bundle inside one is not.
    for (const pugi::xpath_node &found : document->document_element().select_nodes(".//bundle[not(ancestor::bundle)]")) {
        const pugi::xml_node bundle = found.node();
        const pugi::xml_attribute pathAttribute = bundle.attribute("path");
        if (wanted != bundle.attribute("id").value() || !pathAttribute)
            continue;
        const QString path = fromXml(pathAttribute.value());
        if (path.isEmpty() || path.contains(QChar(0)))
            continue;
        // Repeated "./" at the front is taken off, so "././A.app" becomes "A.app".
        QString relative = path;
        while (relative.startsWith(QLatin1String("./")))
            relative.remove(0, 2);
        // No ".." may climb out of the install location.
        if (relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        // With location "/" the path "./Applications/A.app" gives "/Applications/A.app", and so
        // does "A.app" with location "/Applications". Cleaning removes the doubled slash of the
        // first case.
        const QString logical = QDir::cleanPath(*location + QLatin1Char('/') + relative);
        if (!logical.endsWith(QLatin1String(".app")) || paths.contains(logical))
            continue;
        // The paths are compared and returned as the package declares them. They are not passed
        // through `SystemRoot::resolve`, unlike those of `appPathsFrom`, so the two kinds must not
        // be compared directly.
        for (const QString &folder : {QStringLiteral("/Applications"), QStringLiteral("/Library/Input Methods")}) {
            if (platform::SystemRoot::isStrictlyInside(logical, folder)) {
                paths << logical;
                break;
            }
        }
    }
    return paths;
}

bool PackageInspection::namesScripts(const QString &packageInfoText)
{
    const std::optional<pugi::xml_document> document = strictDocument(packageInfoText);
    // A text that is no XML is taken to name scripts: nothing of it is read as harmless.
    if (!document)
        return true;
    // The element alone is enough, wherever it stands and even when it names no file.
    return !document->select_nodes("//preinstall | //postinstall | //preupgrade | //postupgrade").empty();
}

namespace {

/// Why a text is no document of the kind the listing reads: another encoding declared than
/// UTF-8, a document type, a processing instruction, or no well-formed XML.
std::optional<QString> outsideXmlRefusal(const QString &text)
{
    // The XML declaration begins with "<?" just as a processing instruction does, so the search
    // for one starts behind it. In `<?xml version="1.0"?>` the "?>" is found at 19 and `prologEnd`
    // becomes 21; without a declaration it stays 0.
    qsizetype prologEnd = 0;
    if (text.startsWith(QLatin1String("<?xml"))) {
        prologEnd = text.indexOf(QLatin1String("?>"));
        if (prologEnd < 0)
            return QStringLiteral("is no well-formed XML");
        static const QRegularExpression encoding(QStringLiteral(R"re(\sencoding\s*=\s*["']([^"']*)["'])re"));
        // Only the declaration is searched. No encoding passes, since UTF-8 is XML's default, and
        // "utf-8" passes as well. Any other would contradict the text, which `strictDocument`
        // hands to the parser as UTF-8.
        const QRegularExpressionMatch declared = encoding.match(text.left(prologEnd));
        if (declared.hasMatch() && declared.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("declares another encoding than UTF-8");
        prologEnd += 2;
    }
    // This and the next test search the plain text, so a match inside a comment or a CDATA section
    // refuses the document too.
    if (text.contains(QLatin1String("<!DOCTYPE")))
        return QStringLiteral("declares a document type");
    if (text.indexOf(QLatin1String("<?"), prologEnd) >= 0)
        return QStringLiteral("holds a processing instruction");
    return std::nullopt;
}

} // namespace

// The refusals begin with a verb because `expandPackage` puts "the PackageInfo of" and the
// folder's name in front; new ones must read on from that.
std::optional<QString> PackageInspection::packageInfoRefusal(const QString &text)
{
    if (const std::optional<QString> refusal = outsideXmlRefusal(text))
        return refusal;
    QString why;
    const std::optional<pugi::xml_document> document = strictDocument(text, &why);
    if (!document)
        return QStringLiteral("is ") + why;
    if (!packageInfoRoot(*document))
        return QStringLiteral("is no pkg-info document");
    // Script elements are in the vocabulary and so give no refusal here; `expandPackage` reports
    // them through `hasScripts`.
    return notUnderstood(document->document_element(), packageInfoVocabulary());
}

// `components` holds the names of the package's component folders as they are on disk. Scripts are
// looked for before the vocabulary is applied, so that a package with scripts is refused for them
// and not for some unknown element.
std::optional<QString> PackageInspection::distributionRefusal(const QString &text, const QStringList &components)
{
    if (const std::optional<QString> refusal = outsideXmlRefusal(text))
        return refusal;
    QString why;
    const std::optional<pugi::xml_document> document = strictDocument(text, &why);
    if (!document)
        return QStringLiteral("is ") + why;
    // Attributes the installer evaluates as script: only the two constants are no program.
    static const QList<QByteArray> evaluated{"selected", "enabled", "visible", "start_selected", "start_enabled", "start_visible", "active"};
    for (const pugi::xpath_node &found : document->select_nodes("//*")) {
        const pugi::xml_node element = found.node();
        const QByteArray name(element.name());
        if (name == "script")
            return QStringLiteral("carries scripts");
        if (name == "installation-check" || name == "volume-check")
            return QStringLiteral("carries scripts (") + fromXml(element.name()) + QLatin1Char(')');
        for (const pugi::xml_attribute &attribute : element.attributes()) {
            const QByteArray attributeName(attribute.name());
            // White space around the value does not matter, but case does: " true " passes and
            // "TRUE" is refused, as is an empty value.
            const QString value = fromXml(attribute.value()).trimmed();
            // These two refuse the package by being there, whatever their value, so
            // `allow-external-scripts="no"` is refused as well.
            if (attributeName == "script" || attributeName == "allow-external-scripts")
                return QStringLiteral("carries scripts (") + fromXml(attribute.name()) + QLatin1Char(')');
            if (evaluated.contains(attributeName) && value != QLatin1String("true") && value != QLatin1String("false"))
                return QStringLiteral("carries scripts (") + fromXml(attribute.name()) + QStringLiteral("=\"") + value + QStringLiteral("\")");
        }
    }
    if (const std::optional<QString> refusal = notUnderstood(document->document_element(), distributionVocabulary()))
        return refusal;
    for (const pugi::xpath_node &found : document->select_nodes("//pkg-ref")) {
        QString whole;
        // The content may come in several pieces, for example plain text next to a CDATA section,
        // so the pieces are joined before the name is read.
        for (const pugi::xml_node &child : found.node().children()) {
            if (child.type() == pugi::node_element)
                return QStringLiteral("holds an element inside a pkg-ref");
            whole += fromXml(child.value());
        }
        const QString content = whole.trimmed();
        // A `pkg-ref` without content only adds attributes and names no component.
        if (content.isEmpty())
            continue;
        // "#Foo%20Bar.pkg" is decoded to "Foo Bar.pkg", the way the folder is named on disk.
        // Content without the "#", such as a plain name or a web address, leaves `named` empty and
        // is refused.
        const QString named = content.startsWith(QLatin1Char('#'))
            ? QString::fromUtf8(QByteArray::fromPercentEncoding(content.mid(1).toUtf8()))
            : QString();
        if (named.isEmpty() || !components.contains(named))
            return QStringLiteral("names a component the package does not hold: ") + content;
    }
    return std::nullopt;
}

bool PackageInspection::Component::hasPayload() const
{
    // Can be false for a component `expandPackage` listed, since a PackageInfo alone is enough
    // there.
    return QFileInfo::exists(payload());
}

platform::Result<PackageInspection::Expanded> PackageInspection::expandPackage(const QString &packagePath, const QString &destination,
                                                                               qint64 maxBytes, qint64 *written)
{
    platform::ArchiveExtractor::Options options;
    options.skipResourceForkFolder = false;
    // The caller can only tighten the extractor's own limit; a negative `maxBytes` leaves that
    // limit as it is.
    if (maxBytes >= 0)
        options.limits.maxTotalBytes = qMin(options.limits.maxTotalBytes, maxBytes);
    options.written = written;
    if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(packagePath, destination, options); !unpacked)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("cannot read the package: ") + unpacked.error().message());
    // Every folder that holds what the installer takes for a component is one, whatever its name:
    // at the top, or a folder at the top; deeper down, none is listed, so the package is refused.
    const auto holdsComponent = [](const QString &folder) {
        for (const char *member : {"/PackageInfo", "/Payload", "/Scripts"}) {
            // `exists` follows links and is false for one that leads nowhere, so links are asked
            // for separately. The same pair of tests guards the Distribution and the scripts
            // below.
            const QFileInfo entry(folder + QLatin1String(member));
            if (entry.exists() || entry.isSymLink())
                return true;
        }
        return false;
    };
    QStringList folders;
    if (holdsComponent(destination))
        folders << destination;
    // Hidden folders are included so that a component in one named ".x.pkg" is not missed. Sorting
    // by name gives the components a fixed order, after the top folder if that is one.
    const QStringList subfolders = QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &sub : subfolders) {
        const QString folder = destination + QLatin1Char('/') + sub;
        if (holdsComponent(folder))
            folders << folder;
        // Starts below `folder`, which has just been judged itself.
        // "A.pkg/Resources/B.pkg/Payload" makes "A.pkg/Resources/B.pkg" a component too deep, and
        // the message names it relative to `destination`.
        QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (below.hasNext()) {
            const QString deeper = below.next();
            if (holdsComponent(deeper))
                return platform::Error::platform(platform::Error::InvalidData,
                                                 QStringLiteral("the package holds a component inside another folder: ")
                                                     + deeper.mid(destination.size() + 1));
        }
    }
    if (folders.isEmpty())
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package has no components"));
    // The Distribution has the installer act only on what is listed here.
    const QFileInfo distribution(destination + QStringLiteral("/Distribution"));
    // A package may have no Distribution. One that is a link counts as present, and `readUtf8File`
    // then gives nothing for it, so the package fails rather than passing as one without.
    if (distribution.exists() || distribution.isSymLink()) {
        const std::optional<QString> text = readUtf8File(distribution.filePath(), MaxDistributionBytes);
        if (!text)
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package's Distribution cannot be read"));
        QStringList names;
        for (const QString &folder : folders) {
            // The top folder is left out because a `pkg-ref` names a component by its folder
            // within the package.
            if (folder != destination)
                names << QFileInfo(folder).fileName();
        }
        if (const std::optional<QString> refusal = distributionRefusal(*text, names))
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package's Distribution ") + *refusal);
    }
    Expanded expanded;
    for (const QString &folder : folders) {
        // Every component needs this text: a folder that was listed only for its Payload or
        // Scripts fails here.
        const std::optional<QString> info = readUtf8File(folder + QStringLiteral("/PackageInfo"), MaxDistributionBytes);
        if (!info)
            return platform::Error::platform(platform::Error::InvalidData,
                                             QStringLiteral("no readable PackageInfo in ") + QFileInfo(folder).fileName());
        if (const std::optional<QString> refusal = packageInfoRefusal(*info))
            return platform::Error::platform(platform::Error::InvalidData,
                                             QStringLiteral("the PackageInfo of ") + QFileInfo(folder).fileName() + QLatin1Char(' ') + *refusal);
        const QFileInfo scripts(folder + QStringLiteral("/Scripts"));
        // Stays true once one component has scripts. They do not fail the call; what follows from
        // them is left to the caller.
        expanded.hasScripts = expanded.hasScripts || scripts.exists() || scripts.isSymLink() || namesScripts(*info);
        const std::optional<QString> location = packageInfoInstallLocation(*info);
        if (!location)
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the install location is not an absolute path"));
        expanded.components << Component{folder, *location};
    }
    return expanded;
}

// With location "/Applications" the entry "./A.app/Contents" becomes
// "/Applications/A.app/Contents" and "." becomes "/Applications" itself.
QString PackageInspection::payloadEntryPath(const QString &location, const QByteArray &name)
{
    QString member = QString::fromUtf8(name);
    while (member.startsWith(QLatin1String("./")))
        member.remove(0, 2);
    return QDir::cleanPath(location + QLatin1Char('/') + member);
}

platform::Result<QList<PackageInspection::PayloadMember>> PackageInspection::payloadMembers(const Component &component, const QString &scratch,
                                                                                           qint64 sourceBytes, qint64 *alreadyRead)
{
    QList<PayloadMember> members;
    platform::ArchiveExtractor::Options listing;
    listing.skipResourceForkFolder = false;
    listing.sourceBytes = sourceBytes;
    // Carries the total over from one component to the next: after a payload that read 10 MB the
    // next starts at 10, and if it reads 5 the caller's total is 15. A null `alreadyRead` starts
    // from 0.
    listing.alreadyWritten = alreadyRead ? *alreadyRead : 0;
    qint64 read = 0;
    listing.written = &read;
    // Called by the extractor for the entries it meets. Paths become absolute below the install
    // location, while a link's target is passed on as the payload gives it.
    listing.listing = [&](const platform::ArchiveListedMember &member) {
        members << PayloadMember{payloadEntryPath(component.location, member.name), member.kind, member.mode, member.target, member.names};
    };
    if (const platform::Result<void> listed = platform::ArchiveExtractor::extract(component.payload(), scratch, listing); !listed)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("unreadable payload: ") + listed.error().message());
    // Reached only after a complete listing, so a failed one leaves the caller's total as it was.
    if (alreadyRead)
        *alreadyRead += read;
    return members;
}

platform::Result<QString> PackageInspection::unpackBundleRecords(const Component &component, const QString &bundle,
                                                                 const QString &destination)
{
    // An empty string for "/" makes the cut below right in both cases: "/Applications/A.app" loses
    // one character at location "/" and gives "Applications/A.app"; at "/Applications" it loses 14
    // and gives "A.app".
    const QString location = component.location == QLatin1String("/") ? QString() : component.location;
    if (!platform::SystemRoot::isStrictlyInside(bundle, component.location))
        return platform::Error::platform(platform::Error::InvalidData, bundle + QStringLiteral(" is not in the component"));
    const QString relative = bundle.mid(location.size() + 1);
    // The application's folder and those that lead to it, as the payload holds them: each must be
    // a folder, never a link that would lead the installer's writes elsewhere.
    QStringList folders;
    // "Applications/A.app" gives "Applications" and "Applications/A.app".
    for (const QString &part : relative.split(QLatin1Char('/')))
        folders << (folders.isEmpty() ? part : folders.last() + QLatin1Char('/') + part);
    // The folders are asked for along with the two files, so that a link standing in a folder's
    // place is unpacked too and the check after the extraction can see it.
    QStringList wanted = folders;
    wanted << relative + QStringLiteral("/Contents/Info.plist") << relative + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist");
    platform::ArchiveExtractor::Options options;
    options.skipResourceForkFolder = false;
    options.limits.maxTotalBytes = 2 * MaxInfoPlistBytes;
    options.memberFilter = [&](const QByteArray &name) {
        // Brings an entry's name to the spelling used in `wanted`: "./Applications/A.app" becomes
        // "/Applications/A.app" and then loses its slash. Only whole names match, so the rest of
        // the bundle stays packed.
        return wanted.contains(payloadEntryPath(QStringLiteral("/"), name).mid(1));
    };
    if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(component.payload(), destination, options); !unpacked)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("unreadable payload: ") + unpacked.error().message());
    for (const QString &folder : folders) {
        struct stat st{};
        // `lstat` sees a link itself and not the folder it may lead to. A folder the payload has
        // no entry for is no error.
        if (::lstat(QFile::encodeName(destination + QLatin1Char('/') + folder).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            return platform::Error::platform(platform::Error::InvalidData,
                                             payloadEntryPath(component.location, QFile::encodeName(folder))
                                                 + QStringLiteral(" is no folder in the package"));
    }
    // Returned even when the payload held neither property list, so the caller must expect both to
    // be missing.
    return destination + QLatin1Char('/') + relative;
}

QSet<QString> PackageInspection::expectedAppPaths(const std::optional<QSet<QString>> &packageAppPaths,
                                                  const std::optional<QString> &displayName, const QString &oldAppPath)
{
    // The package's own paths decide alone when there are any; the names below are not looked at
    // then.
    if (packageAppPaths)
        return *packageAppPaths;
    // Without a display name the old application's file name is used: "/Applications/A.app" gives
    // "A.app".
    const QString name = displayName.value_or(QFileInfo(oldAppPath).fileName());
    // The name must be a single path component, or it would lead out of the Applications folder;
    // "../x" gives an empty set.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString candidate = platform::SystemRoot::resolve(QStringLiteral("/Applications/") + name);
    // Only an application already in place is expected. A link counts even when it leads nowhere,
    // which `exists` alone would miss.
    if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
        return {candidate};
    return {};
}

} // namespace purgo
