#pragma once

#include "foundation/base/TaggedText.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QFont>

/// What the two markup bridges (the style package's and the application's) share: the styles
/// registered per tag, the kern requested per tag, the system font's tracking correction per tag,
/// and the conversion of tagged text through the tagged-text reader with the "br" transformer.
namespace purgo {

/// Point size → the system font's own tracking at that size (looked up by exact size).
using SystemFontTrackingTable = QMap<double, float>;

/// The system font's tracking by size: every whole size from 6 to 54, then 56 to 72 in steps of
/// two and 76 (59 entries).
[[nodiscard]] const SystemFontTrackingTable &defaultSystemFontTracking();

/// The registry of one bridge. A tag's style is created on its first attribute; registrations
/// only accumulate. Setting an attribute for the empty tag also sets it on the whole-text style.
class TagStyleRegistry final
{
public:
    [[nodiscard]] const TagStyle &defaultStyle() const { return m_defaultStyle; }
    [[nodiscard]] const QHash<QString, TagStyle> &styles() const { return m_styles; }
    [[nodiscard]] const QHash<QString, float> &kernValues() const { return m_kernValues; }
    [[nodiscard]] const QHash<QString, float> &interpolations() const { return m_interpolations; }

    /// Sets one attribute of `tag` (and of the whole-text style for the empty tag).
    void setAttribute(const QString &tag, const QString &key, const QVariant &value);
    /// Merges `attributes` into the style of `tag` (their values win).
    void mergeAttributes(const QString &tag, const QVariantMap &attributes);

    /// Stores the requested kern of `tag` and sets its kern attribute (`applyKern`).
    void setKern(const QString &tag, float kern);
    /// The requested kern plus the system-font correction of `tag` (each 0 when absent).
    [[nodiscard]] float kernValue(const QString &tag) const;
    /// Sets the kern attribute of `tag` to `kernValue`.
    void applyKern(const QString &tag);
    /// After a font was set for `tag`: when `enabled` and `font` is the system font at a size the
    /// table lists, stores the negated tracking as the tag's correction and applies the kern. An
    /// entry once made stays when a later font does not qualify.
    void correctSystemFont(const QString &tag, const QFont &font, const SystemFontTrackingTable &table, bool enabled);

    /// The attributes of a tag's style (empty when none); the empty tag gives the whole-text style's.
    [[nodiscard]] QVariantMap attributesFor(const QString &tag) const;

    /// Reads `text` with every registered style, the "br" transformer and the whole-text style.
    [[nodiscard]] AttributedString convert(const QString &text) const;

    /// A registry with the same styles and no kern entries.
    [[nodiscard]] TagStyleRegistry stylesOnly() const;

private:
    TagStyle m_defaultStyle;
    QHash<QString, TagStyle> m_styles;
    QHash<QString, float> m_kernValues;
    QHash<QString, float> m_interpolations;
};

} // namespace purgo
