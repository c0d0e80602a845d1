/*
 * Turns the document types in an application's property list into DefaultApplicationItem objects,
 * and groups the items of many applications into containers that share a type or an extension. The
 * first step, createExtensionsItemsWithBundle(), is also handed to BundleDepFileItem as its
 * factory; the second starts in configureWithApps() and is done by mergeItems(). m_order holds the
 * containers in order of first appearance, while m_byType and m_byExtension find them by key, so
 * the three must change together. After a rescan begins or new items arrive, the group is updated
 * first and the listener told last.
 */
#include "engine/default-apps/DefaultApplicationsCollector.h"

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/files/BundleDepFileItem.h"

#include <QtCore/QDir>

#include <algorithm>

namespace purgo {

namespace {

const QString kDocumentTypesKey = QStringLiteral("CFBundleDocumentTypes");
const QString kExtensionsKey = QStringLiteral("CFBundleTypeExtensions");

// An array whose every element is a dictionary; nothing otherwise.
std::optional<QVariantList> arrayOfDictionaries(const QVariant &value)
{
    // The stored type is compared rather than converted, so a lone string or dictionary is
    // refused. An empty array passes and gives an empty list.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList list = value.toList();
    for (const QVariant &element : std::as_const(list)) {
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    }
    return list;
}

// An array whose every element is a string; nothing otherwise.
std::optional<QStringList> arrayOfStrings(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant &element : value.toList()) {
        // One wrong element rejects the whole array: {"html", 5} gives nothing, not {"html"}.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

std::optional<QString> stringValue(const QVariantMap &map, const QString &key)
{
    // A missing key gives an invalid QVariant, which fails the type check like a number does. An
    // empty string is returned as a value.
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QHash<QString, QString> declaredDescriptions(const QVariantMap &info)
{
    QHash<QString, QString> table;
    // Imported declarations are read second and insert() replaces, so an imported description wins
    // over an exported one for the same identifier.
    for (const char *key : {"UTExportedTypeDeclarations", "UTImportedTypeDeclarations"}) {
        const auto declarations = arrayOfDictionaries(info.value(QString::fromLatin1(key)));
        if (!declarations)
            continue;
        for (const QVariant &declaration : *declarations) {
            const QVariantMap map = declaration.toMap();
            const auto identifier = stringValue(map, QStringLiteral("UTTypeIdentifier"));
            const auto description = stringValue(map, QStringLiteral("UTTypeDescription"));
            if (identifier && description)
                table.insert(*identifier, *description);
        }
    }
    return table;
}

// The extensions the system declares for a type: the "public.filename-extension" entry of a
// tag table ("UTTypeTagSpecification") whose every entry is an array of strings.
std::optional<QStringList> declaredExtensions(const QString &identifier)
{
    const auto declaration = platform::UniformTypes::declaration(identifier);
    if (!declaration)
        return std::nullopt;
    const QVariant tagTable = declaration->value(platform::UniformTypes::TagSpecificationKey);
    if (tagTable.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap tags = tagTable.toMap();
    if (tags.isEmpty())
        return std::nullopt;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        if (!arrayOfStrings(it.value()))
            return std::nullopt;
    }
    if (!tags.contains(platform::UniformTypes::FilenameExtensionTag))
        return std::nullopt;
    return arrayOfStrings(tags.value(platform::UniformTypes::FilenameExtensionTag));
}

// The icon file of a document type: the named resource with the type ".icns", else the named
// resource as it stands. Without a name, the first icon file of the resources (by name).
std::optional<QString> documentIconPath(const platform::BundlePtr &bundle, const std::optional<QString> &name)
{
    if (!bundle)
        return std::nullopt;
    if (!name || name->isEmpty()) {
        const QDir resources(bundle->resourcesPath());
        const QStringList icons = resources.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name);
        if (icons.isEmpty())
            return std::nullopt;
        return resources.filePath(icons.first());
    }
    // With the name "page.icns" the typed search comes first, and the second search then takes the
    // name as it stands.
    QString path = bundle->pathForResource(*name, QStringLiteral(".icns"));
    if (path.isEmpty())
        path = bundle->pathForResource(*name, QString());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

// Tags without a known identifier are left out, so the result can be shorter than the input.
// Repeats are kept: two tags with the same preferred identifier give it twice.
QStringList DefaultApplicationsCollector::typeIdentifiersForTags(const QVariant &tags, platform::TypeTagClass tagClass)
{
    QStringList identifiers;
    const auto list = arrayOfStrings(tags);
    if (!list)
        return identifiers;
    for (const QString &tag : *list) {
        if (tag == QLatin1String("????"))
            continue;
        if (const auto identifier = platform::UniformTypes::preferredIdentifierForTag(tagClass, tag))
            identifiers.append(*identifier);
    }
    return identifiers;
}

QList<DefaultApplicationItemPtr> DefaultApplicationsCollector::createExtensionsItemsWithBundle(const platform::BundlePtr &bundle,
                                                                                                const QVariantMap &info,
                                                                                                const QString &bundleID,
                                                                                                const QString &appName)
{
    QList<DefaultApplicationItemPtr> items;
    const auto documentTypes = arrayOfDictionaries(info.value(kDocumentTypesKey));
    if (!documentTypes)
        return items;
    const QHash<QString, QString> descriptions = declaredDescriptions(info);

    for (const QVariant &documentTypeValue : *documentTypes) {
        const QVariantMap documentType = documentTypeValue.toMap();
        // A missing or malformed list counts as empty, which lets the tag lists below take over.
        // The sources are tried in turn (content types, MIME types, OS types, extensions) and the
        // first to give an identifier is used alone.
        QStringList identifiers = arrayOfStrings(documentType.value(QStringLiteral("LSItemContentTypes"))).value_or(QStringList());
        if (identifiers.isEmpty())
            identifiers = typeIdentifiersForTags(documentType.value(QStringLiteral("CFBundleTypeMIMETypes")),
                                                 platform::TypeTagClass::MIMEType);
        if (identifiers.isEmpty())
            identifiers = typeIdentifiersForTags(documentType.value(QStringLiteral("CFBundleTypeOSTypes")),
                                                 platform::TypeTagClass::OSType);
        if (identifiers.isEmpty())
            identifiers = typeIdentifiersForTags(documentType.value(kExtensionsKey), platform::TypeTagClass::FilenameExtension);
        if (identifiers.isEmpty())
            continue;

        // The document type's own extensions, when it lists at least one non-empty one.
        std::optional<QStringList> ownExtensions;
        if (const auto listed = arrayOfStrings(documentType.value(kExtensionsKey))) {
            QStringList nonEmpty;
            for (const QString &extension : *listed) {
                if (!extension.isEmpty())
                    nonEmpty.append(extension);
            }
            if (!nonEmpty.isEmpty())
                ownExtensions = nonEmpty;
        }
        const std::optional<QString> typeName = stringValue(documentType, QStringLiteral("CFBundleTypeName"));
        // Looked for only when the icon is first wanted: the items of a whole scan are made at once.
        DefaultApplicationItem::IconPathResolver iconPath;
        if (bundle) {
            // Bundle and name are captured by value because the resolver runs long after this
            // function has returned. Each item receives its own copy.
            iconPath = [bundle, name = stringValue(documentType, QStringLiteral("CFBundleTypeIconFile"))] {
                return documentIconPath(bundle, name);
            };
        }

        for (const QString &identifier : std::as_const(identifiers)) {
            // The document type's own extensions apply to every one of its identifiers; only
            // without them is the system asked, separately for each identifier.
            const std::optional<QStringList> extensions = ownExtensions ? ownExtensions : declaredExtensions(identifier);
            if (!extensions)
                continue;
            // The application's own declaration for the identifier comes first, then the document
            // type's name, then the system's description. With none of the three no item is made,
            // so the placeholder text of DefaultApplicationItem is not reached from here.
            std::optional<QString> description;
            if (const auto declared = descriptions.constFind(identifier); declared != descriptions.cend())
                description = *declared;
            else if (typeName)
                description = typeName;
            else
                description = platform::UniformTypes::description(identifier);
            if (!description)
                continue;
            items.append(DefaultApplicationItem::make(bundleID, appName, identifier, description, iconPath, *extensions));
        }
    }
    return items;
}

void DefaultApplicationsCollector::prepareForRescan()
{
    // The two indexes must be emptied together with m_order. A container left in an index would be
    // found again by mergeItems() and filled while missing from containers().
    m_byType.clear();
    m_byExtension.clear();
    m_order.clear();
    m_group.updateWithContainers({});
    tellListener();
}

// Keeps each type and each extension in a single container. Say A holds "htm" and B holds "xhtml":
// an item with both extensions links them, so A, being earlier in m_order, absorbs B, B leaves
// m_order, and the item is added to A.
void DefaultApplicationsCollector::mergeItems(const QList<DefaultApplicationItemPtr> &items)
{
    for (const DefaultApplicationItemPtr &item : items) {
        if (!item)
            continue;
        // The containers the item belongs with: its type's, and each that lists one of its
        // extensions. Several become one, the one that came first.
        QList<DefaultApplicationsContainerPtr> joined;
        const auto join = [&joined](const DefaultApplicationsContainerPtr &container) {
            // value() gives a null pointer for an unknown key, and several extensions may lead to
            // the same container; both are filtered out, so no container can absorb itself.
            if (container && !joined.contains(container))
                joined.append(container);
        };
        join(m_byType.value(item->utiType()));
        // Extensions are matched in lower case, here and in the insert below, so "HTML" and "html"
        // meet in one container.
        for (const QString &extension : item->extensions())
            join(m_byExtension.value(extension.toLower()));
        DefaultApplicationsContainerPtr container;
        if (joined.isEmpty()) {
            container = DefaultApplicationsContainer::make(item);
            m_order.append(container);
        } else {
            // The containers were gathered in the item's key order, which says nothing about age.
            // Sorting by position in m_order puts the oldest first, and takeFirst() makes it the
            // one that survives.
            std::stable_sort(joined.begin(), joined.end(), [this](const auto &a, const auto &b) {
                return m_order.indexOf(a) < m_order.indexOf(b);
            });
            container = joined.takeFirst();
            for (const DefaultApplicationsContainerPtr &other : std::as_const(joined)) {
                container->absorb(*other);
                m_order.removeOne(other);
            }
        }
        // This also runs for a container that make() has just created from the same item.
        container->addApplicationItem(item);
        // All keys of the container are written again, not just the item's. This moves the entries
        // that still point to an absorbed container over to the surviving one, and relies on
        // absorb() having taken over its types and extensions.
        for (const QString &type : container->utiTypes())
            m_byType.insert(type, container);
        for (const QString &extension : container->extensions())
            m_byExtension.insert(extension.toLower(), container);
    }
}

// Adds to what is already collected; only prepareForRescan() empties it. The group is updated
// once, after all lists are merged, so the listener sees the finished result and is told once per
// call.
void DefaultApplicationsCollector::configureWithApps(const QList<QList<DefaultApplicationItemPtr>> &appsExtensions)
{
    for (const auto &items : appsExtensions)
        mergeItems(items);
    m_group.updateWithContainers(containers());
    tellListener();
}

void DefaultApplicationsCollector::configureWithApps(const QList<std::shared_ptr<AppsContainer>> &apps)
{
    QList<QList<DefaultApplicationItemPtr>> extensions;
    extensions.reserve(apps.size());
    for (const auto &app : apps) {
        // Null entries are skipped. Everything goes through the other overload in one call, so
        // there is one notification however many applications there are.
        if (app)
            extensions.append(app->getExtensions());
    }
    configureWithApps(extensions);
}

QList<DefaultApplicationsContainerPtr> DefaultApplicationsCollector::containers() const
{
    return m_order;
}

void DefaultApplicationsCollector::tellListener()
{
    // The listener is held weakly and may be gone by now; lock() keeps it alive for the length of
    // the call. It is called directly, on the thread that made the change.
    if (const auto listener = m_listener.lock())
        listener->defaultApplicationsCollectorDidUpdate();
}

void DefaultApplicationsCollector::installBundleExtensionsHook()
{
    // The factory uses no collector object, so the hook stays valid whatever collectors exist.
    BundleDepFileItem::setExtensionsListFactory(&DefaultApplicationsCollector::createExtensionsItemsWithBundle);
}

} // namespace purgo
