// Fuzz target: the key/value text of the game client's library files. Any text gives a
// dictionary; the plain-value conversion and the comparison of the result with itself must run
// to their end at any nesting; nothing may crash, hang or exhaust the stack.
#include "foundation/keyvalue/SteamDictParser.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstdlib>

using purgo::SteamDictParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SteamDictParser::Object root = SteamDictParser::parse(text);
    if (!root.isDictionary())
        std::abort(); // the whole text is always a dictionary
    if (!(root == root))
        std::abort();
    (void)root.plainValue();
    // The parts on their own, from every kind of start.
    (void)SteamDictParser::parseDictionary(text, text.size() / 2);
    (void)SteamDictParser::parseQuotedText(text, text.size() / 3);
    return 0;
}
