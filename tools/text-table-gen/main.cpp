// purgo-text-table-gen: turns one text-table data file into the C++ class that serves its texts.
//
//   purgo-text-table-gen --lookup text-table|bundle [--bundle <C++ expression>] [--include <header>]...
//                        <data file> <out header> <out source> <header include path>
//   purgo-text-table-gen --check <data file>...      (reads the files and says what each breaks)
//
// The data-file form is described at the top of cmake/TextTables.cmake. Plain C++ without Qt, so
// that it builds first and fast on any machine; output files are rewritten only when they change.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Failure
{
    std::string message;
};

[[noreturn]] void fail(const std::string &file, int line, const std::string &message)
{
    throw Failure{file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message};
}

// ---- UTF-8 ----

/// Decodes UTF-8 into code points; nothing when the bytes are not well-formed UTF-8.
std::optional<std::u32string> decodeUtf8(const std::string &in)
{
    std::u32string out;
    for (size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= in.size())
                return std::nullopt;
            const auto c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// ---- The data file ----

enum class Kind { Text, Int, Bool };

struct Argument
{
    std::string name;
    Kind kind = Kind::Text;
    bool passed = true; // false: taken by the member, not handed to the format
};

struct Row
{
    int line = 0;
    std::string member;      // the C++ name
    std::string choice;      // the case of a private choice row, else empty
    std::u32string key;
    std::u32string english;
    std::u32string note;
    std::string argumentsText;
    std::vector<Argument> arguments;

    [[nodiscard]] std::string functionName() const { return choice.empty() ? member : member + "_" + choice; }
    [[nodiscard]] bool isPrivate() const { return !choice.empty(); }
};

struct Table
{
    std::string className;
    std::string stringsName;
    std::vector<std::string> includes;
    std::vector<std::string> declarations;
    std::vector<Row> rows;
};

bool isIdentifier(const std::string &s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

std::string trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(" ");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" ");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

/// Resolves the escapes of a text column: \n, \t, \\ and \uXXXX (also \U00XXXXXX).
std::u32string unescape(const std::string &file, int line, const std::string &column)
{
    const auto decoded = decodeUtf8(column);
    if (!decoded)
        fail(file, line, "not UTF-8");
    const std::u32string &in = *decoded;
    std::u32string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != U'\\') {
            if (in[i] < 0x20)
                fail(file, line, "a control character stands in a column; write it as an escape");
            out.push_back(in[i]);
            continue;
        }
        if (i + 1 >= in.size())
            fail(file, line, "a backslash ends the column");
        const char32_t e = in[++i];
        if (e == U'n') {
            out.push_back(U'\n');
        } else if (e == U't') {
            out.push_back(U'\t');
        } else if (e == U'\\') {
            out.push_back(U'\\');
        } else if (e == U'u' || e == U'U') {
            const size_t digits = e == U'u' ? 4 : 8;
            if (i + digits >= in.size())
                fail(file, line, "a \\u escape needs its hexadecimal digits");
            char32_t cp = 0;
            for (size_t k = 1; k <= digits; ++k) {
                const char32_t h = in[i + k];
                int v = -1;
                if (h >= U'0' && h <= U'9')
                    v = int(h - U'0');
                else if (h >= U'a' && h <= U'f')
                    v = int(h - U'a' + 10);
                else if (h >= U'A' && h <= U'F')
                    v = int(h - U'A' + 10);
                if (v < 0)
                    fail(file, line, "a \\u escape needs its hexadecimal digits");
                cp = cp * 16 + char32_t(v);
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                fail(file, line, "a \\u escape names no character");
            out.push_back(cp);
            i += digits;
        } else {
            fail(file, line, "unknown escape (\\n, \\t, \\\\ and \\uXXXX are known)");
        }
    }
    return out;
}

std::vector<Argument> parseArguments(const std::string &file, int line, const std::string &column)
{
    std::vector<Argument> arguments;
    const std::string text = trim(column);
    if (text.empty() || text == "-")
        return arguments;
    std::set<std::string> names;
    for (std::string part : split(text, ',')) {
        part = trim(part);
        Argument argument;
        if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
            argument.passed = false;
            part = part.substr(1, part.size() - 2);
        }
        const size_t colon = part.find(':');
        if (colon == std::string::npos)
            fail(file, line, "an argument is written name:kind");
        argument.name = trim(part.substr(0, colon));
        const std::string kind = trim(part.substr(colon + 1));
        if (!isIdentifier(argument.name))
            fail(file, line, "argument name '" + argument.name + "' is no identifier");
        if (!names.insert(argument.name).second)
            fail(file, line, "argument '" + argument.name + "' is named twice");
        if (kind == "text")
            argument.kind = Kind::Text;
        else if (kind == "int")
            argument.kind = Kind::Int;
        else if (kind == "bool")
            argument.kind = Kind::Bool;
        else
            fail(file, line, "unknown argument kind '" + kind + "' (text, int, bool)");
        arguments.push_back(argument);
    }
    return arguments;
}

/// The placeholders of a printf-style text: for each, the argument index, whether it asks for
/// an object (%@, %s) rather than a number, whether that number is an integer, and where it
/// stands (from its "%" to one past its conversion character).
struct Placeholder
{
    size_t argument;
    bool object;
    bool integer;
    size_t start;
    size_t end;
};

std::vector<Placeholder> placeholders(const std::u32string &text)
{
    std::vector<Placeholder> found;
    size_t sequential = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'%')
            continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == U'%') {
            i = j;
            continue;
        }
        size_t position = 0;
        size_t k = j;
        while (k < text.size() && text[k] >= U'0' && text[k] <= U'9' && position < 1000)
            position = position * 10 + size_t(text[k++] - U'0');
        if (k > j && k < text.size() && text[k] == U'$' && position > 0)
            j = k + 1;
        else
            position = 0;
        while (j < text.size() && std::u32string_view(U"-+ #0'").find(text[j]) != std::u32string_view::npos)
            ++j;
        while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U'.'))
            ++j;
        while (j < text.size() && std::u32string_view(U"hlqLzjt").find(text[j]) != std::u32string_view::npos)
            ++j;
        if (j >= text.size())
            break;
        const char32_t c = text[j];
        const bool object = std::u32string_view(U"@sS").find(c) != std::u32string_view::npos;
        const bool integer = std::u32string_view(U"diouxXcCp").find(c) != std::u32string_view::npos;
        const bool number = integer || std::u32string_view(U"fFeEgGaA").find(c) != std::u32string_view::npos;
        if (!object && !number)
            continue; // left in the text as it stands
        found.push_back({position > 0 ? position - 1 : sequential++, object, integer, i, j + 1});
        i = j;
    }
    return found;
}

std::string readable(const std::u32string &text);

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

/// One plural group "{one|other}" of a text: where it stands and the argument it chooses by.
struct PluralGroup
{
    size_t start;
    size_t end;
    std::optional<size_t> argument;
};

/// The one count rule of every table. A number that counts something chooses the form of the
/// words after it with a plural group, "%d {file was|files were} restored": the first form for
/// one, the second for every other number. A group chooses by the nearest integer placeholder
/// before it, else by the first one after it, else (a text that shows no number) by the first
/// integer argument handed over. Refused: optional endings ("file(s)", "was(were)"), a brace that
/// opens no group, a group with no count to choose by, and an integer placeholder followed by a
/// word that no group follows ("%d Apps" reads "1 Apps").
void checkCounts(const std::string &file, int line, const std::u32string &text, const std::vector<const Argument *> &passed)
{
    for (size_t i = 0; i + 3 < text.size(); ++i) {
        if (!isAsciiLetter(text[i]) || text[i + 1] != U'(')
            continue;
        size_t k = i + 2;
        while (k < text.size() && isAsciiLetter(text[k]))
            ++k;
        size_t word = i;
        while (word > 0 && isAsciiLetter(text[word - 1]))
            --word;
        if (k > i + 2 && k < text.size() && text[k] == U')')
            fail(file, line, "the text writes an optional ending \"" + readable(text.substr(word, k + 1 - word))
                                 + "\"; write both forms as a plural group {one|other}");
    }
    std::vector<PluralGroup> groups;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'}')
            fail(file, line, "a closing brace that ends no plural group {one|other}");
        if (text[i] != U'{')
            continue;
        const size_t close = text.find(U'}', i + 1);
        const std::u32string inside = close == std::u32string::npos ? std::u32string() : text.substr(i + 1, close - i - 1);
        size_t bars = 0;
        for (char32_t c : inside)
            bars += c == U'|' ? 1 : 0;
        if (close == std::u32string::npos || bars != 1 || inside.find_first_of(U"{%") != std::u32string::npos)
            fail(file, line, "a brace that opens no plural group: a group is {one|other}, two forms without "
                             "braces or placeholders");
        groups.push_back({i, close + 1, std::nullopt});
        i = close;
    }
    std::vector<Placeholder> integers;
    for (const Placeholder &p : placeholders(text)) {
        if (p.integer)
            integers.push_back(p);
    }
    for (PluralGroup &group : groups) {
        for (const Placeholder &p : integers) {
            if (p.end <= group.start)
                group.argument = p.argument;
        }
        if (!group.argument) {
            for (const Placeholder &p : integers) {
                if (p.start >= group.end) {
                    group.argument = p.argument;
                    break;
                }
            }
        }
        if (!group.argument) {
            for (size_t a = 0; a < passed.size() && !group.argument; ++a) {
                if (passed[a]->kind == Kind::Int)
                    group.argument = a;
            }
        }
        if (!group.argument)
            fail(file, line, "a plural group with no count to choose by: the text shows no integer and the member "
                             "hands over none");
    }
    for (const Placeholder &p : integers) {
        // What follows the number, past spaces and markup tags ("%d</b> files").
        size_t k = p.end;
        for (;;) {
            while (k < text.size() && text[k] == U' ')
                ++k;
            if (k < text.size() && text[k] == U'<') {
                const size_t close = text.find(U'>', k);
                if (close == std::u32string::npos)
                    break;
                k = close + 1;
                continue;
            }
            break;
        }
        if (k >= text.size() || !isAsciiLetter(text[k]))
            continue;
        bool chosen = false;
        for (const PluralGroup &group : groups)
            chosen = chosen || group.argument == p.argument;
        if (!chosen)
            fail(file, line, "the number of argument " + std::to_string(p.argument + 1) + " stands before \""
                                 + readable(text.substr(k, std::min<size_t>(12, text.size() - k)))
                                 + "\" with no plural group {one|other} to choose the words' form by it");
    }
}

Table readTable(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail(file, 0, "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string data = buffer.str();
    if (data.rfind("\xEF\xBB\xBF", 0) == 0)
        fail(file, 1, "starts with a byte-order mark; save it as plain UTF-8");

    Table table;
    std::set<std::u32string> keys;
    std::map<std::string, std::set<std::string>> signatures; // function name → argument lists
    std::istringstream lines(data);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '@') {
            const size_t space = line.find(' ');
            const std::string directive = line.substr(0, space);
            const std::string value = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
            if (value.empty())
                fail(file, number, directive + " needs a value");
            if (directive == "@class") {
                if (!isIdentifier(value))
                    fail(file, number, "the class name is no identifier");
                table.className = value;
            } else if (directive == "@strings") {
                if (!isIdentifier(value))
                    fail(file, number, "the string table's name is no identifier");
                table.stringsName = value;
            } else if (directive == "@include") {
                table.includes.push_back(value);
            } else if (directive == "@declare") {
                table.declarations.push_back(value);
            } else {
                fail(file, number, "unknown directive " + directive);
            }
            continue;
        }
        const std::vector<std::string> columns = split(line, '\t');
        if (columns.size() < 4 || columns.size() > 5)
            fail(file, number, "a row has the columns member, key, arguments, English text and translator note, "
                               "separated by single tabs");
        Row row;
        row.line = number;
        std::string member = columns[0];
        const size_t open = member.find('[');
        if (open != std::string::npos) {
            if (member.back() != ']')
                fail(file, number, "a choice is written name[case]");
            row.choice = member.substr(open + 1, member.size() - open - 2);
            member = member.substr(0, open);
            if (!isIdentifier(row.choice))
                fail(file, number, "the case '" + row.choice + "' is no identifier");
        }
        if (!isIdentifier(member))
            fail(file, number, "the member '" + member + "' is no identifier");
        row.member = member;
        row.key = unescape(file, number, columns[1]);
        if (row.key.empty())
            fail(file, number, "the key is empty");
        if (!keys.insert(row.key).second)
            fail(file, number, "the key stands twice in this table");
        row.argumentsText = trim(columns[2]);
        row.arguments = parseArguments(file, number, columns[2]);
        row.english = unescape(file, number, columns[3]);
        row.note = columns.size() > 4 ? unescape(file, number, columns[4]) : std::u32string();

        // The English text is the format: each placeholder needs a handed argument of its kind.
        std::vector<const Argument *> passed;
        for (const Argument &a : row.arguments) {
            if (a.passed)
                passed.push_back(&a);
        }
        for (const Placeholder &p : placeholders(row.english)) {
            if (p.argument >= passed.size())
                fail(file, number, "the English text asks for argument " + std::to_string(p.argument + 1)
                                       + ", which the member does not hand over");
            if (p.object != (passed[p.argument]->kind == Kind::Text))
                fail(file, number, "the English text asks for argument " + std::to_string(p.argument + 1)
                                       + " as another kind than the member hands over");
        }
        checkCounts(file, number, row.english, passed);
        std::string signature;
        for (const Argument &a : row.arguments)
            signature += std::to_string(int(a.kind)) + ",";
        if (!signatures[row.functionName()].insert(signature).second)
            fail(file, number, "member " + row.functionName() + " is defined twice with the same arguments");
        table.rows.push_back(std::move(row));
    }
    if (table.className.empty())
        fail(file, 0, "has no @class line");
    const size_t slash = file.find_last_of('/');
    std::string stem = file.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    if (stem != table.className)
        fail(file, 0, "holds the class " + table.className + "; name the file " + table.className + ".tsv");
    if (table.stringsName.empty())
        table.stringsName = table.className;
    return table;
}

// ---- Output ----

std::string hex(char32_t cp, int digits)
{
    static const char *d = "0123456789ABCDEF";
    std::string s;
    for (int i = digits - 1; i >= 0; --i)
        s.push_back(d[(cp >> (4 * i)) & 0xF]);
    return s;
}

/// The body of a u"" literal: ASCII as it is, everything else as universal character names,
/// so the compiled text does not depend on how the compiler reads the source file.
std::string literal(const std::u32string &text)
{
    std::string out = "\"";
    for (char32_t c : text) {
        switch (c) {
        case U'\n': out += "\\n"; break;
        case U'\t': out += "\\t"; break;
        case U'\\': out += "\\\\"; break;
        case U'"': out += "\\\""; break;
        case U'?': out += "\\?"; break; // never part of a trigraph
        default:
            if (c >= 0x20 && c < 0x7F)
                out.push_back(char(c));
            else if (c < 0x20 || c == 0x7F)
                out += "\\x" + hex(c, 2) + "\"\"";
            else if (c <= 0xFFFF)
                out += "\\u" + hex(c, 4);
            else
                out += "\\U" + hex(c, 8);
        }
    }
    return out + "\"";
}

/// A text as the data file writes it, for comments.
std::string readable(const std::u32string &text)
{
    std::string out;
    for (char32_t c : text) {
        if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    if (!out.empty() && out.back() == '\\')
        out.push_back(' '); // a comment line must not end in a line splice
    return out;
}

std::string fileName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::u32string widen(const std::string &ascii)
{
    return std::u32string(ascii.begin(), ascii.end());
}

std::string parameterType(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "const QString &";
    case Kind::Int: return "qint64 ";
    case Kind::Bool: return "bool ";
    }
    return {};
}

std::string parameters(const Row &row, bool withNames, bool forDefinition)
{
    std::string out;
    for (size_t i = 0; i < row.arguments.size(); ++i) {
        const Argument &a = row.arguments[i];
        if (i > 0)
            out += ", ";
        out += parameterType(a.kind);
        if (withNames) {
            if (forDefinition && !a.passed)
                out += "/*" + a.name + "*/";
            else
                out += a.name;
        }
    }
    // "const QString &" already ends in a space-free ampersand; trim a trailing space.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string body(const Row &row)
{
    const std::string key = "QStringLiteral(" + literal(row.key) + ")";
    const std::string english = "QStringLiteral(" + literal(row.english) + ")";
    const std::string note = row.note.empty() ? std::string() : ", QStringLiteral(" + literal(row.note) + ")";
    bool anyPassed = false;
    std::string list;
    for (const Argument &a : row.arguments) {
        if (!a.passed)
            continue;
        if (anyPassed)
            list += ", ";
        anyPassed = true;
        switch (a.kind) {
        case Kind::Text: list += "QVariant(" + a.name + ")"; break;
        case Kind::Int: list += "QVariant(qlonglong(" + a.name + "))"; break;
        case Kind::Bool: list += "QVariant(qlonglong(" + a.name + " ? 1 : 0))"; break;
        }
    }
    if (row.arguments.empty())
        return "return table().text(" + key + ", " + english + note + ");";
    return "return table().format(" + key + ", " + english + ", QVariantList{" + list + "}" + note + ");";
}

struct Options
{
    std::string lookup = "text-table";
    std::string bundleExpression;
    std::vector<std::string> includes;
    std::string dataFile;
    std::string headerOut;
    std::string sourceOut;
    std::string headerIncludePath;
};

std::string tableType(const Options &o)
{
    return o.lookup == "bundle" ? "BundleTextTable" : "texts::TextTable";
}

/// The by-count members: a member whose choice rows are exactly "one" and "many".
std::vector<std::string> byCountMembers(const Table &t)
{
    std::map<std::string, std::set<std::string>> cases;
    for (const Row &r : t.rows) {
        if (r.isPrivate())
            cases[r.member].insert(r.choice);
    }
    std::vector<std::string> out;
    for (const auto &[member, set] : cases) {
        if (set == std::set<std::string>{"one", "many"})
            out.push_back(member);
    }
    return out;
}

const Row *choiceRow(const Table &t, const std::string &member, const std::string &choice)
{
    for (const Row &r : t.rows) {
        if (r.member == member && r.choice == choice)
            return &r;
    }
    return nullptr;
}

std::string header(const Table &t, const Options &o)
{
    std::ostringstream h;
    h << "// Generated by purgo-text-table-gen from " << fileName(o.dataFile) << ". Do not edit: change the data file.\n";
    h << "#pragma once\n\n";
    if (o.lookup == "bundle")
        h << "#include \"foundation/base/BundleTextTable.h\"\n";
    else
        h << "#include \"engine/texts/TextTable.h\"\n#include \"foundation/base/BundleTextTable.h\"\n";
    for (const std::string &inc : t.includes)
        h << "#include " << (inc.front() == '<' || inc.front() == '"' ? inc : "\"" + inc + "\"") << "\n";
    h << "\n#include <QtCore/QString>\n#include <QtCore/QStringList>\n\n#include <span>\n\n";
    h << "namespace purgo {\n\n";
    h << "/// The texts of the string table \"" << t.stringsName << "\", each looked up afresh on every call,\n"
      << "/// with its English text as default.\n";
    h << "class " << t.className << " final\n{\npublic:\n";
    h << "    " << t.className << "() = delete;\n\n";
    for (const Row &r : t.rows) {
        if (r.isPrivate())
            continue;
        h << "    /// \"" << readable(r.key) << "\": " << readable(r.english) << "\n";
        h << "    [[nodiscard]] static QString " << r.member << "(" << parameters(r, true, false) << ");\n";
    }
    for (const std::string &m : byCountMembers(t)) {
        h << "    /// No names: the empty text; one name: \"" << readable(choiceRow(t, m, "one")->key)
          << "\" with it; more: \"" << readable(choiceRow(t, m, "many")->key) << "\" with their number.\n";
        h << "    [[nodiscard]] static QString " << m << "(const QStringList &names);\n";
    }
    if (!t.declarations.empty()) {
        h << "\n    // Members written by hand.\n";
        for (const std::string &d : t.declarations)
            h << "    " << d << "\n";
    }
    h << "\n    /// Every text of the table in data-file order: member, key, English text, translator note\n"
      << "    /// and arguments, as the data file gives them.\n";
    h << "    [[nodiscard]] static std::span<const TextTableRow> rows();\n";
    h << "    /// The string table that every member reads.\n";
    h << "    [[nodiscard]] static const " << tableType(o) << " &table();\n";
    bool anyPrivate = false;
    for (const Row &r : t.rows) {
        if (!r.isPrivate())
            continue;
        if (!anyPrivate)
            h << "\nprivate:\n    // The texts among which the members written by hand choose.\n";
        anyPrivate = true;
        h << "    /// \"" << readable(r.key) << "\": " << readable(r.english) << "\n";
        h << "    [[nodiscard]] static QString " << r.functionName() << "(" << parameters(r, true, false) << ");\n";
    }
    h << "};\n\n} // namespace purgo\n";
    return h.str();
}

std::string source(const Table &t, const Options &o)
{
    std::ostringstream s;
    s << "// Generated by purgo-text-table-gen from " << fileName(o.dataFile) << ". Do not edit: change the data file.\n";
    s << "#include \"" << o.headerIncludePath << "\"\n\n";
    for (const std::string &inc : o.includes)
        s << "#include " << (inc.front() == '<' || inc.front() == '"' ? inc : "\"" + inc + "\"") << "\n";
    if (!o.includes.empty())
        s << "\n";
    s << "#include <QtCore/QVariant>\n\n#include <array>\n\n";
    s << "namespace purgo {\n\n";
    s << "const " << tableType(o) << " &" << t.className << "::table()\n{\n";
    if (o.lookup == "bundle")
        s << "    static const BundleTextTable instance(QStringLiteral(" << literal(widen(t.stringsName))
          << "), [] { return " << o.bundleExpression << "; });\n";
    else
        s << "    static const texts::TextTable instance(QStringLiteral(" << literal(widen(t.stringsName)) << "));\n";
    s << "    return instance;\n}\n\n";

    s << "std::span<const TextTableRow> " << t.className << "::rows()\n{\n";
    s << "    static constexpr std::array<TextTableRow, " << t.rows.size() << "> rows{{\n";
    for (const Row &r : t.rows) {
        const std::string member = r.isPrivate() ? r.member + "[" + r.choice + "]" : r.member;
        s << "        {u" << literal(widen(member)) << ", u" << literal(r.key) << ", u" << literal(r.english)
          << ", u" << literal(r.note) << ", u" << literal(widen(r.argumentsText)) << "},\n";
    }
    s << "    }};\n    return rows;\n}\n";

    for (const Row &r : t.rows) {
        s << "\nQString " << t.className << "::" << r.functionName() << "(" << parameters(r, true, true) << ")\n{\n";
        s << "    " << body(r) << "\n}\n";
    }
    for (const std::string &m : byCountMembers(t)) {
        const Row *one = choiceRow(t, m, "one");
        const Row *many = choiceRow(t, m, "many");
        s << "\nQString " << t.className << "::" << m << "(const QStringList &names)\n{\n";
        s << "    return table().byCount(names, QStringLiteral(" << literal(one->key) << "), QStringLiteral("
          << literal(one->english) << "),\n                           QStringLiteral(" << literal(many->key)
          << "), QStringLiteral(" << literal(many->english) << "));\n}\n";
    }
    s << "\n} // namespace purgo\n";
    return s.str();
}

void checkByCount(const Table &t, const std::string &file)
{
    for (const std::string &m : byCountMembers(t)) {
        const Row *one = choiceRow(t, m, "one");
        const Row *many = choiceRow(t, m, "many");
        const bool oneFits = one->arguments.size() == 1 && one->arguments[0].kind == Kind::Text;
        const bool manyFits = many->arguments.size() == 1 && many->arguments[0].kind == Kind::Int;
        if (!oneFits || !manyFits)
            fail(file, one->line, m + "[one] takes one text and " + m + "[many] one int");
    }
}

void writeIfChanged(const std::string &path, const std::string &content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        fail(path, 0, "cannot be written");
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    bool checkOnly = false;
    std::vector<std::string> positional;
    // Under --check: the bundle whose tables each following file fills ("--check-bundle <name>").
    std::string bundle = "main";
    bool bundlesNamed = false;
    std::map<std::string, std::string> bundleOf;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "purgo-text-table-gen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--lookup")
            o.lookup = next();
        else if (a == "--bundle")
            o.bundleExpression = next();
        else if (a == "--include")
            o.includes.push_back(next());
        else if (a == "--check")
            checkOnly = true;
        else if (a == "--check-bundle") {
            bundle = next();
            bundlesNamed = true;
        }
        else {
            positional.push_back(a);
            bundleOf[a] = bundle;
        }
    }
    if (checkOnly) {
        // Reads every data file given and says what each breaks; writes nothing. Where the files'
        // bundles are named (--check-bundle), also over the files together: a key stands once in
        // its string table of its bundle, which companion classes share. (An argument the English
        // text does not format stays: a translation may.)
        int refused = 0;
        std::map<std::string, std::map<std::u32string, std::string>> keysByStrings;
        for (const std::string &file : positional) {
            try {
                const Table table = readTable(file);
                checkByCount(table, file);
                auto &keys = keysByStrings[bundleOf[file] + " " + table.stringsName];
                for (const Row &row : table.rows) {
                    const std::string where = file + ":" + std::to_string(row.line);
                    const auto [at, fresh] = keys.emplace(row.key, where);
                    if (!fresh && bundlesNamed) {
                        std::fprintf(stderr, "purgo-text-table-gen: %s: the key stands in the table %s of the bundle %s already, at %s\n",
                                     where.c_str(), table.stringsName.c_str(), bundleOf[file].c_str(), at->second.c_str());
                        ++refused;
                    }
                }
            } catch (const Failure &f) {
                std::fprintf(stderr, "purgo-text-table-gen: %s\n", f.message.c_str());
                ++refused;
            }
        }
        return refused == 0 ? 0 : 1;
    }
    if (positional.size() != 4 || (o.lookup != "text-table" && o.lookup != "bundle")
        || (o.lookup == "bundle") == o.bundleExpression.empty()) {
        std::fprintf(stderr, "usage: purgo-text-table-gen --lookup text-table|bundle [--bundle <expression>] "
                             "[--include <header>]... <data file> <header> <source> <header include path>\n");
        return 2;
    }
    o.dataFile = positional[0];
    o.headerOut = positional[1];
    o.sourceOut = positional[2];
    o.headerIncludePath = positional[3];
    try {
        const Table table = readTable(o.dataFile);
        checkByCount(table, o.dataFile);
        writeIfChanged(o.headerOut, header(table, o));
        writeIfChanged(o.sourceOut, source(table, o));
    } catch (const Failure &f) {
        std::fprintf(stderr, "purgo-text-table-gen: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
