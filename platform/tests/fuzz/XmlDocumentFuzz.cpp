// Fuzz target: the one XML reader and the tree it builds. Nothing may crash, hang or read out of
// bounds; a refused document leaves no tree, and a read one has exactly one root element.
#include "platform/XmlDocument.h"

#include <QtCore/QByteArrayView>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool keepWhitespace : {false, true}) {
        pugi::xml_document document;
        const auto read = purgo::platform::readXmlDocument(bytes, document, {.keepWhitespaceText = keepWhitespace});
        if (!read) {
            if (document.first_child())
                std::abort();
            continue;
        }
        int roots = 0;
        for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
            roots += child.type() == pugi::node_element ? 1 : 0;
        if (roots != 1)
            std::abort();
        // Walk the whole tree without recursion, as the readers' queries do.
        for (pugi::xml_node node = document.first_child(); node;) {
            (void)node.value();
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && !node.next_sibling())
                node = node.parent();
            if (node)
                node = node.next_sibling();
        }
    }
    return 0;
}
