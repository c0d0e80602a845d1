#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class KBXMLScriptsContainer;

/// One removal script of the rule file: its text, the versions it is for (a regular expression
/// searched anywhere in the version; none: any version) and whether it runs with administrator
/// rights.
class CustomRemovalScript final
{
public:
    CustomRemovalScript(QString content, std::optional<QString> version, bool usesPrivileges)
        : m_content(std::move(content)), m_version(std::move(version)), m_usesPrivileges(usesPrivileges)
    {
    }

    [[nodiscard]] const QString &content() const { return m_content; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] bool usesPrivileges() const { return m_usesPrivileges; }

private:
    QString m_content;
    std::optional<QString> m_version;
    bool m_usesPrivileges = false;
};

using CustomRemovalScriptPtr = std::shared_ptr<const CustomRemovalScript>;

/// The scripts of one "preremoval" or "postremoval" part, in document order.
class KnowledgeRecordRemovalScripts final
{
public:
    explicit KnowledgeRecordRemovalScripts(QList<CustomRemovalScriptPtr> scripts = {}) : m_scripts(std::move(scripts)) {}
    /// `initWithScriptsContainer:`. `allowPrivileges` false makes every script run without
    /// administrator rights (rule documents that are not part of the bundle or the signed
    /// download).
    explicit KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer &container, bool allowPrivileges = true);

    [[nodiscard]] const QList<CustomRemovalScriptPtr> &scripts() const { return m_scripts; }

    /// With a version: the first script whose pattern is found in it, else the last script
    /// without a pattern. Without a version: the first script without a pattern. An invalid
    /// pattern never matches.
    [[nodiscard]] CustomRemovalScriptPtr scriptForVersion(const std::optional<QString> &version) const;

private:
    QList<CustomRemovalScriptPtr> m_scripts;
};

using KnowledgeRecordRemovalScriptsPtr = std::shared_ptr<const KnowledgeRecordRemovalScripts>;

} // namespace purgo
