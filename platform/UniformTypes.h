#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo::platform {

/// The kinds of tag a type identifier has.
enum class TypeTagClass { MIMEType, OSType, FilenameExtension };

/// Type identifiers from the type table we ship: the preferred identifier for a tag, a type's
/// declaration and its description. Tags and identifiers compare without regard to letter case;
/// an unknown tag or identifier gives nothing (no dynamic identifiers are made up).
///
/// Declarations added with `registerDeclaration` come before the shipped ones (tools that lay out
/// trees and tests use it). Thread-safe.
///
///     const auto id = UniformTypes::preferredIdentifierForTag(TypeTagClass::FilenameExtension, u"txt"_s);
///     // "public.plain-text"
class UniformTypes final
{
public:
    UniformTypes() = delete;

    static inline const QString IdentifierKey = QStringLiteral("UTTypeIdentifier");
    static inline const QString DescriptionKey = QStringLiteral("UTTypeDescription");
    static inline const QString TagSpecificationKey = QStringLiteral("UTTypeTagSpecification");
    static inline const QString FilenameExtensionTag = QStringLiteral("public.filename-extension");
    static inline const QString MIMETypeTag = QStringLiteral("public.mime-type");
    static inline const QString OSTypeTag = QStringLiteral("com.apple.ostype");

    /// The preferred identifier of the first type that lists the tag in that class.
    [[nodiscard]] static std::optional<QString> preferredIdentifierForTag(TypeTagClass tagClass, const QString &tag);
    /// The declaration of a type: its identifier, description and tag table (a
    /// dictionary from tag class to an array of tags), as the system gives it.
    [[nodiscard]] static std::optional<QVariantMap> declaration(const QString &identifier);
    /// The description of a type.
    [[nodiscard]] static std::optional<QString> description(const QString &identifier);

    /// Adds a declaration (it must hold a string "UTTypeIdentifier"); a later one for the same
    /// identifier replaces it. Its tag table is kept as given, whatever its shape.
    static void registerDeclaration(const QVariantMap &declaration);
    /// Forgets the registered declarations.
    static void resetRegistrations();
};

} // namespace purgo::platform
