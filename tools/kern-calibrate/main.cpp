// purgo-kern-calibrate [style name …]
//
// Measures, for each of the application's text styles (or the ones named), the letter-spacing
// correction for which the boilerplate sentence set in that style is as wide as the design says:
// once with system fonts (the `kern` table), once with the installed faces the design names (the
// `alternateKern` table). Each pass prints its whole table as source lines when any value moved
// by more than 0.001, and nothing otherwise. Without the design's faces installed the second pass
// prints nothing. Runs without a display (offscreen).
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/figma-styles/BoilerplateCalibration.h"

#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>

#include <cstdio>

using namespace purgo;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    if (wanted.contains(QStringLiteral("--help")) || wanted.contains(QStringLiteral("-h"))) {
        std::printf("usage: purgo-kern-calibrate [style name ...]\n");
        return 0;
    }

    TQFigmaStyles::FigmaTextStyleBoilerplateString::Styles styles;
    for (const FigmaTextStyle style : allFigmaTextStyles()) {
        if (!wanted.isEmpty() && !wanted.removeAll(styleName(style)))
            continue;
        styles.append(std::make_shared<AppFigmaTextStyle>(style));
    }
    if (!wanted.isEmpty()) {
        std::fprintf(stderr, "unknown text style: %s\n", qPrintable(wanted.join(QStringLiteral(", "))));
        return 2;
    }
    QTextStream out(stdout);
    TQFigmaStyles::FigmaTextStyleBoilerplateString::generate(styles, out);
    return 0;
}
