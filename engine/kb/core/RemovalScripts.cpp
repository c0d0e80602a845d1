/*
 * Holds the removal scripts of one part of a rule and picks the one that fits an application's
 * version.
 */
#include "engine/kb/core/RemovalScripts.h"

#include "engine/kb/core/KBXMLDocument.h"

#include <QtCore/QRegularExpression>

namespace purgo {

KnowledgeRecordRemovalScripts::KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer &container, bool allowPrivileges)
{
    container.iterateScripts([&](const KBXMLScript &script) {
        // Administrator rights need both the caller's permission and the script's own request.
        m_scripts.append(std::make_shared<const CustomRemovalScript>(
            script.scriptContent(), script.versionRegexp(), allowPrivileges && script.usesAdminPrivileges()));
    });
}

CustomRemovalScriptPtr KnowledgeRecordRemovalScripts::scriptForVersion(const std::optional<QString> &version) const
{
    // With A (no pattern), B ("^2") and C (no pattern), version "2.1" gives B, "3.0" gives C and
    // no version gives A.
    CustomRemovalScriptPtr fallback;
    for (const CustomRemovalScriptPtr &script : m_scripts) {
        if (!script->version()) {
            if (!version)
                return script;
            fallback = script;
            continue;
        }
        if (!version)
            continue;
        const QRegularExpression pattern(*script->version());
        if (pattern.isValid() && pattern.match(*version).hasMatch())
            return script;
    }
    return fallback;
}

} // namespace purgo
