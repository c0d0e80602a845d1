// Fuzz target: tagged text, as downloaded translations bring it. Every run must lie inside the
// text, and a text escaped with prepareString must read back unchanged and unstyled by tags.
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TaggedText.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

void checkRuns(const purgo::AttributedString &text)
{
    for (const purgo::AttributedString::Run &run : text.runs) {
        if (run.start < 0 || run.length < 0 || run.start + run.length > text.string.size())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QHash<QString, purgo::TagStyle> styles{
        {QStringLiteral("b"), purgo::TagStyle{QStringLiteral("b"), {{QStringLiteral("bold"), true}}}},
        {QStringLiteral("i"), purgo::TagStyle{QStringLiteral("i"), {{QStringLiteral("italic"), true}}}},
        {QStringLiteral("link"), purgo::TagStyle{QStringLiteral("link"), {{QStringLiteral("link"), QStringLiteral("x")}}}},
    };
    static const purgo::TagStyle wholeText{QStringLiteral("body"), {{QStringLiteral("size"), 13}}};

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRuns(purgo::convertTaggedText(text, styles, purgo::lineBreakTransformer(), wholeText));

    const purgo::AttributedString escaped =
        purgo::convertTaggedText(purgo::prepareString(text), styles, purgo::lineBreakTransformer(), wholeText);
    checkRuns(escaped);
    if (escaped.string != text)
        std::abort(); // an escaped value reads back as it was
    return 0;
}
