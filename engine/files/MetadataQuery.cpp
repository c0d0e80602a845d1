#include "engine/files/MetadataQuery.h"

#include "engine/files/SystemSkipList.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"
#include "engine/files/internal/ParallelTasks.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {

namespace internal {

struct PredicateNode
{
    enum class Kind { And, Or, Not, Compare };
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, BeginsWith, EndsWith, Contains, Like };

    Kind kind = Kind::Compare;
    std::vector<std::shared_ptr<const PredicateNode>> children;
    QString attribute;
    Op op = Op::Equal;
    QString value;
    std::optional<double> number;
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
    std::optional<QRegularExpression> like;
};

namespace {

using NodePtr = std::shared_ptr<const PredicateNode>;

QString withoutDiacritics(const QString &text);

/// A recursive-descent reader of the predicate text.
class PredicateParser
{
public:
    explicit PredicateParser(const QString &text) : m_text(text) {}

    NodePtr parse()
    {
        NodePtr node = parseOr();
        skipSpace();
        return node && m_pos == m_text.size() ? node : nullptr;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool peekWord(QLatin1StringView word)
    {
        skipSpace();
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + word.size();
        return end >= m_text.size() || !(m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_'));
    }
    bool takeWord(QLatin1StringView word)
    {
        if (!peekWord(word))
            return false;
        m_pos += word.size();
        return true;
    }
    bool takeSymbol(QLatin1StringView symbol)
    {
        skipSpace();
        if (m_text.mid(m_pos, symbol.size()) != symbol)
            return false;
        m_pos += symbol.size();
        return true;
    }

    NodePtr combine(PredicateNode::Kind kind, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = kind;
        node->children = {std::move(left), std::move(right)};
        return node;
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (left && (takeWord(QLatin1StringView("OR")) || takeSymbol(QLatin1StringView("||")))) {
            NodePtr right = parseAnd();
            if (!right)
                return nullptr;
            left = combine(PredicateNode::Kind::Or, left, right);
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (left && (takeWord(QLatin1StringView("AND")) || takeSymbol(QLatin1StringView("&&")))) {
            NodePtr right = parseNot();
            if (!right)
                return nullptr;
            left = combine(PredicateNode::Kind::And, left, right);
        }
        return left;
    }

    NodePtr parseNot()
    {
        skipSpace();
        if (takeWord(QLatin1StringView("NOT")) || (takeSymbol(QLatin1StringView("!")) && !takeSymbol(QLatin1StringView("=")))) {
            NodePtr inner = parseNot();
            if (!inner)
                return nullptr;
            auto node = std::make_shared<PredicateNode>();
            node->kind = PredicateNode::Kind::Not;
            node->children = {inner};
            return node;
        }
        if (takeSymbol(QLatin1StringView("("))) {
            NodePtr inner = parseOr();
            if (!inner || !takeSymbol(QLatin1StringView(")")))
                return nullptr;
            return inner;
        }
        return parseComparison();
    }

    std::optional<QString> parseIdentifier()
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    std::optional<PredicateNode::Op> parseOperator()
    {
        using Op = PredicateNode::Op;
        static const std::pair<const char *, Op> symbols[] = {
            {"==", Op::Equal}, {"!=", Op::NotEqual}, {"<>", Op::NotEqual}, {"<=", Op::LessOrEqual},
            {">=", Op::GreaterOrEqual}, {"=", Op::Equal}, {"<", Op::Less}, {">", Op::Greater}};
        for (const auto &[symbol, op] : symbols) {
            if (takeSymbol(QLatin1StringView(symbol)))
                return op;
        }
        static const std::pair<const char *, Op> words[] = {
            {"BEGINSWITH", Op::BeginsWith}, {"ENDSWITH", Op::EndsWith}, {"CONTAINS", Op::Contains}, {"LIKE", Op::Like}};
        for (const auto &[word, op] : words) {
            if (takeWord(QLatin1StringView(word)))
                return op;
        }
        return std::nullopt;
    }

    std::optional<QString> parseValue(std::optional<double> *number)
    {
        skipSpace();
        if (m_pos >= m_text.size())
            return std::nullopt;
        const QChar quote = m_text.at(m_pos);
        if (quote == QLatin1Char('\'') || quote == QLatin1Char('"')) {
            QString value;
            for (++m_pos; m_pos < m_text.size(); ++m_pos) {
                const QChar c = m_text.at(m_pos);
                if (c == QLatin1Char('\\') && m_pos + 1 < m_text.size()) {
                    value.append(m_text.at(++m_pos));
                } else if (c == quote) {
                    ++m_pos;
                    return value;
                } else {
                    value.append(c);
                }
            }
            return std::nullopt; // unterminated
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')
                                         || m_text.at(m_pos) == QLatin1Char('-')))
            ++m_pos;
        bool ok = false;
        const double parsed = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        *number = parsed;
        return m_text.mid(start, m_pos - start);
    }

    NodePtr parseComparison()
    {
        const auto attribute = parseIdentifier();
        if (!attribute)
            return nullptr;
        const auto op = parseOperator();
        if (!op)
            return nullptr;
        auto node = std::make_shared<PredicateNode>();
        node->attribute = *attribute;
        node->op = *op;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0)
                return nullptr;
            const QString options = m_text.mid(m_pos + 1, close - m_pos - 1);
            for (const QChar c : options) {
                if (c == QLatin1Char('c'))
                    node->caseInsensitive = true;
                else if (c == QLatin1Char('d'))
                    node->diacriticInsensitive = true;
                else if (c != QLatin1Char('n'))
                    return nullptr;
            }
            m_pos = close + 1;
        }
        std::optional<double> number;
        const auto value = parseValue(&number);
        if (!value)
            return nullptr;
        node->value = *value;
        node->number = number;
        if (node->op == PredicateNode::Op::Like) {
            QString pattern = QRegularExpression::escape(node->diacriticInsensitive ? withoutDiacritics(*value) : *value);
            pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*")).replace(QStringLiteral("\\?"), QStringLiteral("."));
            QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
            if (node->caseInsensitive)
                options |= QRegularExpression::CaseInsensitiveOption;
            node->like = QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
        }
        return node;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

QString withoutDiacritics(const QString &text)
{
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed;
}

bool compareValue(const PredicateNode &node, const QVariant &attribute)
{
    using Op = PredicateNode::Op;
    if (!attribute.isValid())
        return node.op == Op::NotEqual;
    const int type = attribute.metaType().id();
    if (node.number && (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int)) {
        const double a = attribute.toDouble();
        const double b = *node.number;
        switch (node.op) {
        case Op::Equal:
            return a == b;
        case Op::NotEqual:
            return a != b;
        case Op::Less:
            return a < b;
        case Op::LessOrEqual:
            return a <= b;
        case Op::Greater:
            return a > b;
        case Op::GreaterOrEqual:
            return a >= b;
        case Op::BeginsWith:
        case Op::EndsWith:
        case Op::Contains:
        case Op::Like:
            break;
        }
    }
    QString a = attribute.toString();
    QString b = node.value;
    if (node.diacriticInsensitive) {
        a = withoutDiacritics(a);
        b = withoutDiacritics(b);
    }
    const Qt::CaseSensitivity cs = node.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (node.op) {
    case Op::Equal:
        return a.compare(b, cs) == 0;
    case Op::NotEqual:
        return a.compare(b, cs) != 0;
    case Op::Less:
        return a.compare(b, cs) < 0;
    case Op::LessOrEqual:
        return a.compare(b, cs) <= 0;
    case Op::Greater:
        return a.compare(b, cs) > 0;
    case Op::GreaterOrEqual:
        return a.compare(b, cs) >= 0;
    case Op::BeginsWith:
        return a.startsWith(b, cs);
    case Op::EndsWith:
        return a.endsWith(b, cs);
    case Op::Contains:
        return a.contains(b, cs);
    case Op::Like:
        return node.like && node.like->match(a).hasMatch();
    }
    return false;
}

bool evaluate(const PredicateNode &node, const MetadataItem &item)
{
    switch (node.kind) {
    case PredicateNode::Kind::And:
        return evaluate(*node.children[0], item) && evaluate(*node.children[1], item);
    case PredicateNode::Kind::Or:
        return evaluate(*node.children[0], item) || evaluate(*node.children[1], item);
    case PredicateNode::Kind::Not:
        return !evaluate(*node.children[0], item);
    case PredicateNode::Kind::Compare:
        return compareValue(node, item.valueForAttribute(node.attribute));
    }
    return false;
}

/// Whether an entry's allocation counts in a size: every entry but a folder (its own allocation
/// never counts, what it holds does) and a folder's ".DS_Store", as every size of the programs
/// measures (FolderSizeWalk).
bool countsInSizes(const char *name, bool isDir)
{
    return !isDir && std::strcmp(name, ".DS_Store") != 0;
}

qint64 allocatedBytesBelow(const internal::Directory &dir, int depth)
{
    qint64 total = 0;
    dir.forEach([&](const char *name, std::size_t length, internal::EntryType type) {
        struct stat st {};
        if (::fstatat(dir.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && countsInSizes(name, S_ISDIR(st.st_mode)))
            total += qint64(st.st_blocks) * 512;
        if (type == internal::EntryType::Directory && depth < 64) {
            const internal::Directory sub = dir.openChild(QByteArray(name, qsizetype(length)), QByteArray());
            total += allocatedBytesBelow(sub, depth + 1);
        }
        return true;
    });
    return total;
}

} // namespace

/// A predicate that is one case- and diacritic-sensitive comparison of the name with plain ASCII
/// text, tested on the name's bytes as the folder lists them: the same answer as on the decoded
/// name (ASCII bytes decode to themselves and nothing else decodes to ASCII), without decoding
/// every name of a tree.
struct RawNameTest
{
    PredicateNode::Op op = PredicateNode::Op::Equal;
    QByteArray value;

    [[nodiscard]] static std::shared_ptr<const RawNameTest> of(const PredicateNode &node)
    {
        using Op = PredicateNode::Op;
        if (node.kind != PredicateNode::Kind::Compare || node.attribute != MetadataAttribute::FSName || node.caseInsensitive
            || node.diacriticInsensitive || node.number
            || !(node.op == Op::Equal || node.op == Op::BeginsWith || node.op == Op::EndsWith || node.op == Op::Contains))
            return nullptr;
        const bool ascii = std::all_of(node.value.begin(), node.value.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x80; });
        if (!ascii)
            return nullptr;
        auto test = std::make_shared<RawNameTest>();
        test->op = node.op;
        test->value = node.value.toLatin1();
        return test;
    }

    [[nodiscard]] bool matches(const char *name, std::size_t length) const
    {
        const QByteArrayView bytes(name, qsizetype(length));
        switch (op) {
        case PredicateNode::Op::Equal:
            return bytes == value;
        case PredicateNode::Op::BeginsWith:
            return bytes.startsWith(value);
        case PredicateNode::Op::EndsWith:
            return bytes.endsWith(value);
        case PredicateNode::Op::Contains:
            return bytes.contains(value);
        case PredicateNode::Op::NotEqual:
        case PredicateNode::Op::Less:
        case PredicateNode::Op::LessOrEqual:
        case PredicateNode::Op::Greater:
        case PredicateNode::Op::GreaterOrEqual:
        case PredicateNode::Op::Like:
            break;
        }
        return false;
    }
};

namespace {

/// Whether the predicate asks of an item nothing but its name (then the walk evaluates it
/// without building the entry's path).
bool asksNameOnly(const PredicateNode &node)
{
    if (node.kind != PredicateNode::Kind::Compare)
        return std::all_of(node.children.begin(), node.children.end(), [](const auto &child) { return asksNameOnly(*child); });
    return node.attribute == MetadataAttribute::FSName || node.attribute == MetadataAttribute::DisplayName;
}

std::optional<QDateTime> validDate(const QDateTime &date)
{
    return date.isValid() && date.toSecsSinceEpoch() > 0 ? std::optional<QDateTime>(date) : std::nullopt;
}

constexpr int kMaxDepth = 64;
constexpr qint64 kMaxEntries = 2'000'000;
/// The most threads the walk reads folders on: the whole scan waits for it, so it takes more than
/// the eight of the other parallel work; it leaves a few processors to the work that goes on beside
/// it (the extension scans, the main thread), which a walk on every processor slows.
constexpr int kWalkThreads = 12;

} // namespace
} // namespace internal

// MetadataItem ------------------------------------------------------------------------------------

MetadataItem::MetadataItem(QString path, bool isDir)
    : m_path(std::move(path))
    , m_name(m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1))
    , m_isDir(isDir)
{
}

QVariant MetadataItem::valueForAttribute(const QString &name) const
{
    // The walk asks these for every entry: no cache, no lock.
    if (name == MetadataAttribute::Path)
        return m_path;
    if (name == MetadataAttribute::FSName)
        return m_name;
    {
        std::lock_guard guard(m_lock);
        if (const QVariant *kept = keptValue(name))
            return *kept;
    }
    const QVariant value = compute(name);
    std::lock_guard guard(m_lock);
    keepValue(name, value);
    return value;
}

void MetadataItem::rememberValue(const QString &name, const QVariant &value) const
{
    std::lock_guard guard(m_lock);
    keepValue(name, value);
}

const QVariant *MetadataItem::keptValue(const QString &name) const
{
    for (const auto &[kept, value] : m_values) {
        if (kept == name)
            return &value;
    }
    return nullptr;
}

void MetadataItem::keepValue(const QString &name, const QVariant &value) const
{
    for (auto &[kept, old] : m_values) {
        if (kept == name) {
            old = value;
            return;
        }
    }
    m_values.emplace_back(name, value);
}

QVariant MetadataItem::compute(const QString &name) const
{
    namespace A = MetadataAttribute;
    const QString &fileName = m_name;
    if (name == A::DisplayName)
        return fileName.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
    if (name == A::FSSize) {
        // What lies in a folder, as the lists and the reviews measure it.
        if (m_isDir) {
            const internal::Directory dir = internal::Directory::openPath(QFile::encodeName(m_path));
            return internal::allocatedBytesBelow(dir, 0);
        }
        return platform::FileSystem::allocatedSize(m_path);
    }
    if (name == A::CFBundleIdentifier) {
        if (!m_isDir || !platform::FileSystem::isPackage(m_path))
            return {};
        const QString id = platform::Bundle(m_path).bundleIdentifier();
        return id.isEmpty() ? QVariant() : QVariant(id);
    }
    if (name == A::ContentType) {
        if (!m_isDir)
            return QStringLiteral("public.data");
        if (fileName.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
            return QStringLiteral("com.apple.application-bundle");
        return platform::FileSystem::isPackage(m_path) ? QStringLiteral("com.apple.package") : QStringLiteral("public.folder");
    }
    std::optional<QDateTime> date;
    if (name == A::LastUsedDate)
        date = internal::validDate(platform::FileSystem::accessDate(m_path));
    else if (name == A::FSCreationDate)
        date = internal::validDate(platform::FileSystem::creationDate(m_path));
    else if (name == A::FSContentChangeDate || name == A::ContentModificationDate)
        date = internal::validDate(platform::FileSystem::modificationDate(m_path));
    return date ? QVariant(*date) : QVariant();
}

// MetadataQuery -----------------------------------------------------------------------------------

MetadataQuery::MetadataQuery(Private) {}

MetadataQuery::~MetadataQuery()
{
    m_stopped = true;
}

MetadataQueryPtr MetadataQuery::make()
{
    return std::make_shared<MetadataQuery>(Private{});
}

bool MetadataQuery::setPredicateFormat(const QString &format)
{
    m_predicate = internal::PredicateParser(format).parse();
    m_predicateFormat = m_predicate ? format : QString();
    m_asksNameOnly = m_predicate && internal::asksNameOnly(*m_predicate);
    m_rawNameTest = m_predicate ? internal::RawNameTest::of(*m_predicate) : nullptr;
    return m_predicate != nullptr;
}

bool MetadataQuery::setPredicateLikeAny(const QString &attribute, const QList<LikePattern> &patterns, bool caseInsensitive)
{
    m_predicateFormat.clear();
    std::shared_ptr<const internal::PredicateNode> predicate;
    for (const LikePattern &pattern : patterns) {
        auto node = std::make_shared<internal::PredicateNode>();
        node->attribute = attribute;
        node->op = internal::PredicateNode::Op::Like;
        node->value = pattern.wildcards + pattern.literal;
        node->caseInsensitive = caseInsensitive;
        QString expression = QRegularExpression::escape(pattern.wildcards);
        expression.replace(QStringLiteral("\\*"), QStringLiteral(".*")).replace(QStringLiteral("\\?"), QStringLiteral("."));
        expression += QRegularExpression::escape(pattern.literal);
        QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
        if (caseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        node->like = QRegularExpression(QRegularExpression::anchoredPattern(expression), options);
        if (!predicate) {
            predicate = std::move(node);
            continue;
        }
        auto either = std::make_shared<internal::PredicateNode>();
        either->kind = internal::PredicateNode::Kind::Or;
        either->children = {std::move(predicate), std::move(node)};
        predicate = std::move(either);
    }
    m_predicate = predicate;
    m_asksNameOnly = m_predicate && internal::asksNameOnly(*m_predicate);
    m_rawNameTest = m_predicate ? internal::RawNameTest::of(*m_predicate) : nullptr;
    return m_predicate != nullptr;
}

void MetadataQuery::setPredicate(const MetadataPredicate &predicate)
{
    m_predicateFormat.clear();
    m_predicate = predicate.m_node;
    m_asksNameOnly = m_predicate && internal::asksNameOnly(*m_predicate);
    m_rawNameTest = m_predicate ? internal::RawNameTest::of(*m_predicate) : nullptr;
}

MetadataPredicate MetadataPredicate::equalTo(const QString &attribute, const QString &value)
{
    auto node = std::make_shared<internal::PredicateNode>();
    node->attribute = attribute;
    node->op = internal::PredicateNode::Op::Equal;
    node->value = value;
    return MetadataPredicate(std::move(node));
}

MetadataPredicate MetadataPredicate::notEqualTo(const QString &attribute, const QString &value)
{
    auto node = std::make_shared<internal::PredicateNode>();
    node->attribute = attribute;
    node->op = internal::PredicateNode::Op::NotEqual;
    node->value = value;
    return MetadataPredicate(std::move(node));
}

MetadataPredicate MetadataPredicate::operator&&(const MetadataPredicate &other) const
{
    auto node = std::make_shared<internal::PredicateNode>();
    node->kind = internal::PredicateNode::Kind::And;
    node->children = {m_node, other.m_node};
    return MetadataPredicate(std::move(node));
}

void MetadataQuery::setSearchScopes(const QStringList &folders)
{
    m_scopes = folders;
}

namespace internal {

/// A walk started ahead of the query that will take it (MetadataQuery::walkAhead).
struct AheadWalk
{
    QString format;
    QStringList scopes;
    MetadataQueryPtr query; // walks; never started through startQuery
    std::chrono::steady_clock::time_point started;
    std::mutex lock;
    bool done = false; // guarded by lock, as the two below
    std::vector<MetadataItemPtr> results;
    std::function<void(std::vector<MetadataItemPtr>)> taker; // the query that took the walk
};

namespace {

struct AheadSlot
{
    std::mutex lock;
    std::shared_ptr<AheadWalk> walk; // guarded by lock
};

AheadSlot &aheadSlot()
{
    static AheadSlot slot;
    return slot;
}

} // namespace
} // namespace internal

bool MetadataQuery::walkAhead(const QString &format, const QStringList &scopes)
{
    auto walk = std::make_shared<internal::AheadWalk>();
    walk->query = make();
    if (!walk->query->setPredicateFormat(format))
        return false;
    walk->format = format;
    walk->scopes = scopes;
    walk->query->setSearchScopes(scopes);
    walk->query->setKeepsFolderListings(true);
    walk->query->m_started = true;
    walk->query->m_gathering = true;
    walk->started = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(internal::aheadSlot().lock);
        internal::aheadSlot().walk = walk;
    }
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([walk] {
        walk->query->gather();
        std::vector<MetadataItemPtr> results = walk->query->results();
        std::function<void(std::vector<MetadataItemPtr>)> taker;
        {
            std::lock_guard guard(walk->lock);
            walk->done = true;
            if (walk->taker)
                taker = std::move(walk->taker);
            else
                walk->results = std::move(results);
        }
        if (taker)
            taker(std::move(results));
    });
    return true;
}

bool MetadataQuery::takeWalkAhead()
{
    if (!m_keepsFolderListings)
        return false;
    std::shared_ptr<internal::AheadWalk> walk;
    {
        std::lock_guard guard(internal::aheadSlot().lock);
        walk = std::exchange(internal::aheadSlot().walk, nullptr);
    }
    if (!walk || m_skipList || m_predicateFormat.isEmpty() || walk->format != m_predicateFormat || walk->scopes != m_scopes
        || std::chrono::steady_clock::now() - walk->started > std::chrono::milliseconds(internal::KeptFolders::kFreshForMs))
        return false;
    m_ahead = walk;
    auto deliver = [self = shared_from_this()](std::vector<MetadataItemPtr> results) {
        {
            std::lock_guard guard(self->m_lock);
            self->m_results = std::move(results);
        }
        platform::onMain([self] { self->finishGathering(); });
    };
    std::unique_lock guard(walk->lock);
    if (!walk->done) {
        walk->taker = std::move(deliver);
        return true;
    }
    std::vector<MetadataItemPtr> results = std::move(walk->results);
    guard.unlock();
    deliver(std::move(results));
    return true;
}

bool MetadataQuery::startQuery()
{
    if (!m_predicate || m_started.exchange(true))
        return false;
    m_gathering = true;
    if (takeWalkAhead())
        return true;
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([self = shared_from_this()] {
        self->gather();
        platform::onMain([self] { self->finishGathering(); });
    });
    return true;
}

void MetadataQuery::stopQuery()
{
    m_stopped = true;
    if (m_ahead)
        m_ahead->query->stopQuery();
}

bool MetadataQuery::isGathering() const
{
    return m_gathering.load() && !m_stopped.load();
}

namespace internal {
namespace {

/// One folder of the metadata walk: what it contributes to the results, in listing order, each
/// slot a found item or a walked sub-folder (whose own entries follow in its place). A folder's
/// entries are written only by the task that reads it.
struct MetadataWalkFolder
{
    struct Slot
    {
        MetadataItemPtr item;
        std::unique_ptr<MetadataWalkFolder> folder;
        bool described = false; // the sub-folder's own entry could be read
    };
    std::vector<Slot> entries;
    /// With kept listings: the allocation of every entry of the folder (sub-folders' contents
    /// not counted), and whether the whole tree below was read and described (no entry left out,
    /// none gone, no sub-folder skipped), so that the sizes below it can be added up.
    std::uint64_t entryBytes = 0;
    bool complete = false;
};

/// Folders the walk has read, by (device, inode), in shards so that the walk's threads seldom
/// wait for each other.
class VisitedFolders final
{
public:
    [[nodiscard]] bool firstVisit(dev_t device, ino_t inode)
    {
        const FolderKey key{std::uint64_t(device), std::uint64_t(inode)};
        Shard &shard = m_shards[FolderKeyHash()(key) % kShards];
        std::lock_guard guard(shard.lock);
        return shard.keys.insert(key).second;
    }

private:
    struct Shard
    {
        std::mutex lock;
        std::unordered_set<FolderKey, FolderKeyHash> keys;
    };
    static constexpr std::size_t kShards = 32;
    std::array<Shard, kShards> m_shards;
};

/// The results of a walk in the order a serial depth-first walk meets them.
void appendInWalkOrder(const MetadataWalkFolder &folder, std::vector<MetadataItemPtr> &out)
{
    std::vector<std::pair<const MetadataWalkFolder *, std::size_t>> stack{{&folder, 0}};
    while (!stack.empty()) {
        auto &[current, next] = stack.back();
        if (next >= current->entries.size()) {
            stack.pop_back();
            continue;
        }
        const MetadataWalkFolder::Slot &slot = current->entries[next++];
        if (slot.item)
            out.push_back(slot.item);
        if (slot.folder)
            stack.emplace_back(slot.folder.get(), 0);
    }
}

} // namespace
} // namespace internal

namespace {

/// Marks a keeping walk as under way for as long as it lives.
class KeepingWalk final
{
public:
    explicit KeepingWalk(internal::KeptFolders &folders) : m_folders(folders) { m_folders.beginKeepingWalk(); }
    ~KeepingWalk() { m_folders.endKeepingWalk(); }
    KeepingWalk(const KeepingWalk &) = delete;
    KeepingWalk &operator=(const KeepingWalk &) = delete;

private:
    internal::KeptFolders &m_folders;
};

} // namespace

void MetadataQuery::gather()
{
    QStringList scopes = m_scopes;
    if (scopes.isEmpty())
        scopes.append(platform::SystemRoot::root());
    std::atomic<qint64> seen{0};
    // Every folder read so far: no folder is read twice (overlapping scopes, bind mounts).
    internal::VisitedFolders visited;
    const auto firstVisit = [&visited](dev_t device, ino_t inode) { return visited.firstVisit(device, inode); };
    const bool keeps = m_keepsFolderListings;
    const bool nameOnly = m_asksNameOnly && !m_skipList;
    const internal::RawNameTest *rawNameTest = m_rawNameTest.get();

    // Folders are read on several threads at once; each folder keeps its own findings in listing
    // order, and the results are put in the order a serial depth-first walk gives once all is read.
    internal::ParallelTasks tasks(internal::ParallelTasks::defaultThreadCount(internal::kWalkThreads));
    internal::KeptFolders &keptFolders = internal::KeptFolders::shared();
    // A walk that keeps listings is the scan's: it reads the disk, and a walk that keeps nothing
    // (another query over the same tree) waits for it and then takes the folders it kept from
    // memory while they are fresh, so that no folder is read twice and the two walks do not
    // compete for the disk.
    std::optional<KeepingWalk> keepingWalk;
    if (keeps) {
        keptFolders.clear();
        keepingWalk.emplace(keptFolders);
    }
    const bool reusesKept = !keeps;
    const auto stopped = [this] { return m_stopped.load(std::memory_order_relaxed); };
    // Reads one folder, from the disk (`dir`) or from a kept listing (`listing`).
    std::function<void(std::shared_ptr<const internal::Directory>, std::shared_ptr<const internal::KeptFolder>, QString, dev_t,
                       ino_t, int, internal::MetadataWalkFolder *)>
        read;
    // Opens (or finds kept) the sub-folder `name` of `parent` (null: read from a kept listing,
    // then `knownInode` is the sub-folder's) and reads it.
    const auto readSubFolder = [&read, &firstVisit, &keptFolders, &stopped, reusesKept](
                                   const std::shared_ptr<const internal::Directory> &parent, const QByteArray &name, QString childPath,
                                   dev_t device, ino_t knownInode, int depth, internal::MetadataWalkFolder *target) {
        bool fresh = false;
        if (reusesKept) {
            keptFolders.waitWhileKeeping(stopped);
            fresh = keptFolders.isFresh();
        }
        if (fresh) {
            if (knownInode != 0) {
                if (auto kept = keptFolders.find(device, knownInode)) {
                    if (firstVisit(device, knownInode))
                        read(nullptr, std::move(kept), std::move(childPath), device, knownInode, depth, target);
                    return;
                }
            }
        }
        const QByteArray nativePath = QFile::encodeName(childPath);
        auto sub = std::make_shared<const internal::Directory>(parent ? parent->openChild(name, nativePath)
                                                                      : internal::Directory::openPath(nativePath));
        dev_t subDevice = 0;
        ino_t subInode = 0;
        if (!sub->isOpen() || !sub->identity(&subDevice, &subInode) || subDevice != device)
            return;
        // Opened by its path: only the folder the listing named (not one put in its place).
        if ((knownInode != 0 && subInode != knownInode) || !firstVisit(subDevice, subInode))
            return;
        if (fresh) {
            if (auto kept = keptFolders.find(subDevice, subInode)) {
                sub.reset();
                read(nullptr, std::move(kept), std::move(childPath), device, subInode, depth, target);
                return;
            }
        }
        read(std::move(sub), nullptr, std::move(childPath), device, subInode, depth, target);
    };
    read = [&](std::shared_ptr<const internal::Directory> dir, std::shared_ptr<const internal::KeptFolder> listing, QString path,
               dev_t device, ino_t inode, int depth, internal::MetadataWalkFolder *folder) {
        // One builder per thread, emptied for each folder, so that its memory is reused.
        thread_local internal::KeptFolder::Builder kept;
        kept.clear();
        bool whole = true;
        // Whether the sizes below this folder can be added up from what the walk read.
        bool complete = keeps;
        std::uint64_t entryBytes = 0;
        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        // One entry; `childInode` is known (not 0) for an entry of a kept listing.
        const auto visit = [&](const char *name, std::size_t length, internal::EntryType type, ino_t childInode) {
            if (m_stopped.load(std::memory_order_relaxed) || seen.fetch_add(1, std::memory_order_relaxed) >= internal::kMaxEntries) {
                whole = false;
                return false;
            }
            std::uint64_t ownBytes = 0;
            bool described = false;
            if (keeps) {
                // The size measurements need every entry's allocation: read here, where the
                // folder is open, and kept with the listing.
                struct stat st {};
                described = ::fstatat(dir->fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
                kept.add(name, length, described ? &st : nullptr, device);
                if (described) {
                    ownBytes = std::uint64_t(st.st_blocks) * 512;
                    if (internal::countsInSizes(name, S_ISDIR(st.st_mode)))
                        entryBytes += ownBytes;
                } else {
                    complete = false;
                }
            }
            const bool isDir = type == internal::EntryType::Directory;
            if (name[0] == '.' || type == internal::EntryType::SymLink || type == internal::EntryType::Unknown) {
                complete = complete && !isDir; // a hidden folder is not walked
                return true;
            }
            // A file whose name does not match needs no path of its own (nor a decoded name, when
            // the bytes tell).
            if (!isDir && nameOnly && rawNameTest && !rawNameTest->matches(name, length))
                return true;
            QString childName = QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length)));
            if (!isDir && nameOnly && !rawNameTest && !internal::evaluate(*m_predicate, MetadataItem(QString(), childName, false)))
                return true;
            QString childPath = prefix + childName;
            if (m_skipList && m_skipList->contains(childPath, true)) {
                complete = complete && !isDir;
                return true;
            }
            internal::MetadataWalkFolder::Slot slot;
            // Evaluated on a probe; only a match becomes a kept result.
            const MetadataItem probe(childPath, childName, isDir);
            if (internal::evaluate(*m_predicate, probe)) {
                slot.item = std::make_shared<const MetadataItem>(childPath, std::move(childName), isDir);
                std::lock_guard guard(m_lock);
                m_results.push_back(slot.item);
            }
            if (isDir && depth < internal::kMaxDepth) {
                // The sub-folder is opened by the task that reads it (relative to this folder, which
                // stays open until then), so that waiting folders hold no descriptor of their own.
                slot.folder = std::make_unique<internal::MetadataWalkFolder>();
                slot.described = described;
                tasks.add([&readSubFolder, dir, name = QByteArray(name, qsizetype(length)), childPath = std::move(childPath), device,
                           childInode, depth, target = slot.folder.get()]() mutable {
                    readSubFolder(dir, name, std::move(childPath), device, childInode, depth + 1, target);
                });
            } else if (isDir) {
                complete = false;
            }
            if (slot.item || slot.folder)
                folder->entries.push_back(std::move(slot));
            return true;
        };
        bool listed = true;
        if (listing) {
            // The entries as the scan's walk described them; an entry gone meanwhile is not looked at.
            for (std::size_t i = 0; i < listing->size(); ++i) {
                const internal::KeptFolder::Entry &entry = listing->entry(i);
                const char *name = listing->name(entry);
                const std::uint32_t mode = entry.mode & ~internal::KeptFolder::OtherDevice;
                const internal::EntryType type = mode == 0  ? internal::EntryType::Unknown
                                               : S_ISDIR(mode) ? internal::EntryType::Directory
                                               : S_ISREG(mode) ? internal::EntryType::Regular
                                               : S_ISLNK(mode) ? internal::EntryType::SymLink
                                                               : internal::EntryType::Other;
                // A folder on another volume is opened by its path and left there, as on the disk.
                const bool here = (entry.mode & internal::KeptFolder::OtherDevice) == 0;
                if (!visit(name, std::strlen(name), type, here ? ino_t(entry.inode()) : 0))
                    break;
            }
        } else {
            listed = dir->forEach([&](const char *name, std::size_t length, internal::EntryType type) { return visit(name, length, type, 0); });
        }
        folder->entryBytes = entryBytes;
        folder->complete = complete && listed && whole;
        // Only a folder listed to its end is kept.
        if (keeps && listed && whole)
            keptFolders.keep(device, inode, kept.build());
    };

    std::vector<std::unique_ptr<internal::MetadataWalkFolder>> walked;
    for (const QString &scope : std::as_const(scopes)) {
        const QString folder = scope.startsWith(QLatin1String("file:")) ? QUrl(scope).toLocalFile() : scope;
        if (reusesKept)
            keptFolders.waitWhileKeeping(stopped);
        auto dir = std::make_shared<const internal::Directory>(internal::Directory::openPath(QFile::encodeName(folder)));
        dev_t device = 0;
        ino_t inode = 0;
        if (!dir->isOpen() || !dir->identity(&device, &inode))
            continue;
        if (!firstVisit(device, inode))
            continue;
        std::shared_ptr<const internal::KeptFolder> listing = reusesKept && keptFolders.isFresh() ? keptFolders.find(device, inode) : nullptr;
        if (listing)
            dir.reset();
        QString cleaned = folder;
        while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
            cleaned.chop(1);
        walked.push_back(std::make_unique<internal::MetadataWalkFolder>());
        tasks.add([&read, dir = std::move(dir), listing = std::move(listing), cleaned = std::move(cleaned), device, inode,
                   target = walked.back().get()]() mutable {
            read(std::move(dir), std::move(listing), std::move(cleaned), device, inode, 0, target);
        });
        // Scopes are walked one after another, as a serial walk does.
        tasks.run();
        if (m_stopped.load())
            break;
    }
    keepingWalk.reset();

    // A found folder whose whole tree the walk read and described knows its size now: the sum of
    // what lies below it, as a later measurement would add it up (see MetadataItem::compute).
    if (keeps) {
        std::function<std::optional<std::uint64_t>(const internal::MetadataWalkFolder &)> bytesBelow;
        bytesBelow = [&bytesBelow](const internal::MetadataWalkFolder &folder) -> std::optional<std::uint64_t> {
            std::uint64_t total = folder.entryBytes;
            bool complete = folder.complete;
            for (const internal::MetadataWalkFolder::Slot &slot : folder.entries) {
                if (!slot.folder)
                    continue;
                const std::optional<std::uint64_t> below = bytesBelow(*slot.folder);
                if (below && slot.item && slot.described)
                    slot.item->rememberValue(MetadataAttribute::FSSize, qint64(*below));
                complete = complete && below;
                total += below.value_or(0);
            }
            return complete ? std::optional<std::uint64_t>(total) : std::nullopt;
        };
        for (const auto &root : walked)
            (void)bytesBelow(*root);
    }

    std::vector<MetadataItemPtr> ordered;
    for (const auto &root : walked)
        internal::appendInWalkOrder(*root, ordered);
    std::lock_guard guard(m_lock);
    m_results = std::move(ordered);
}

void MetadataQuery::finishGathering()
{
    m_gathering = false;
    if (m_stopped.load())
        return;
    std::vector<Observer> observers;
    {
        std::lock_guard guard(m_lock);
        observers = m_observers;
    }
    for (const Observer &observer : observers)
        observer(*this);
}

int MetadataQuery::resultCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_results.size());
}

MetadataItemPtr MetadataQuery::resultAtIndex(int index) const
{
    std::lock_guard guard(m_lock);
    if (index < 0 || std::size_t(index) >= m_results.size())
        return nullptr;
    return m_results[std::size_t(index)];
}

std::vector<MetadataItemPtr> MetadataQuery::results() const
{
    std::lock_guard guard(m_lock);
    return m_results;
}

void MetadataQuery::addFinishedGatheringObserver(Observer observer)
{
    std::lock_guard guard(m_lock);
    m_observers.push_back(std::move(observer));
}

bool MetadataQuery::matches(const MetadataItem &item) const
{
    return m_predicate && internal::evaluate(*m_predicate, item);
}

} // namespace purgo
