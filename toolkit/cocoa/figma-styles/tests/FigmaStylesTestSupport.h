#pragma once

// Test doubles of the style package: a text style with values of choice, a fixed colour, and the
// fonts manager switched to system fonts for a test's life.

#include "toolkit/cocoa/figma-styles/FigmaStyles.h"

#include <optional>

namespace purgo::test {

class TestTextStyle final : public TQFigmaStyles::FigmaTextStyle
{
public:
    TestTextStyle(QString family, double size, std::optional<float> designKern,
                  std::optional<double> lineHeight = std::nullopt, QString name = QStringLiteral("test_style"))
        : name(std::move(name))
    {
        data.name = std::move(family);
        data.size = size;
        data.kern = designKern;
        data.lineHeight = lineHeight;
        data.textCase = TextStyleData::TextCase::original;
    }

    TextStyleData data;
    float systemCorrection = 0.0f;
    float faceCorrection = 0.0f;
    QString name;

    [[nodiscard]] TextStyleData textStyleData() const override { return data; }
    [[nodiscard]] float kern() const override { return systemCorrection; }
    [[nodiscard]] float alternateKern() const override { return faceCorrection; }
    [[nodiscard]] QString styleName() const override { return name; }
};

class FixedColor final : public TQFigmaStyles::FigmaColor
{
public:
    explicit FixedColor(QColor colour) : m_colour(std::move(colour)) {}
    [[nodiscard]] DynamicColor color() const override { return m_colour; }

private:
    QColor m_colour;
};

/// Every design style resolves to the system font while it lives.
class ForcedSystemFonts final
{
public:
    ForcedSystemFonts() : m_previous(TQFontsManager::shared().forceSystem()) { TQFontsManager::shared().setForceSystem(true); }
    ~ForcedSystemFonts() { TQFontsManager::shared().setForceSystem(m_previous); }
    ForcedSystemFonts(const ForcedSystemFonts &) = delete;
    ForcedSystemFonts &operator=(const ForcedSystemFonts &) = delete;

private:
    bool m_previous;
};

} // namespace purgo::test
