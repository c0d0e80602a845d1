/*
 * Answers a yes-or-no question by running a script in a fresh JavaScript engine under a time
 * limit. The script text is decoded strictly, a timer is armed, and a calling wrapper is prepared
 * before the script gets to run; then the script is evaluated, its function looked up, the
 * arguments converted and the call made. The timer may fire on another thread, so it reaches the
 * engine through a small shared, locked record. Failures along the way end in false.
 */
#include "engine/promotion/rating/JSHandler.h"

#include "platform/Clock.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringDecoder>
#include <QtQml/QJSEngine>
#include <QtQml/QJSValue>

#include <mutex>

Q_LOGGING_CATEGORY(lcJsHandler, "purgo.rating.js")

namespace purgo {

namespace {

constexpr int MaxArgumentDepth = 64;

// Converts recursively, building new script arrays and objects, so a script that changes its
// arguments does not touch the caller's values. Arguments start at depth 0; a value nested at
// depth 65 becomes undefined, which bounds the recursion.
QJSValue plainValueToScript(QJSEngine &engine, const QVariant &value, int depth)
{
    if (depth > MaxArgumentDepth)
        return QJSValue();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QJSValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // Script numbers are doubles, so whole numbers beyond 2^53 in size may be rounded.
        return QJSValue(value.toDouble());
    case QMetaType::QString:
        return QJSValue(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        QJSValue array = engine.newArray(uint(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            array.setProperty(quint32(i), plainValueToScript(engine, list.at(i), depth + 1));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        QJSValue object = engine.newObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.setProperty(it.key(), plainValueToScript(engine, it.value(), depth + 1));
        return object;
    }
    default:
        return QJSValue();
    }
}

/// Interrupts an engine from the clock's thread while the engine still exists.
struct EngineWatch
{
    std::mutex mutex;
    QJSEngine *engine = nullptr;
};

} // namespace

bool JSHandler::shouldDisplay(const QByteArray &script, const QVariantList &arguments) const
{
    if (script.size() > MaxScriptSize) {
        qCWarning(lcJsHandler) << "the display script is larger than allowed:" << script.size();
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(script);
    // Asked after the conversion, since the decoder notes errors while converting. Bad UTF-8
    // refuses the script instead of running it with replacement characters.
    if (decoder.hasError())
        return false;

    QJSEngine engine;
    // Shared with the timer's callback, so the record outlives this call if the callback comes
    // late.
    auto watch = std::make_shared<EngineWatch>();
    watch->engine = &engine;
    const platform::ClockPtr clock = platform::Clock::system();
    const platform::Clock::TimerId timer = clock->scheduleTimer(m_budget.count(), [watch] {
        std::lock_guard lock(watch->mutex);
        if (watch->engine)
            watch->engine->setInterrupted(true);
    });
    // Declared after the engine, so it runs before the engine is destroyed. Taking the lock waits
    // for a callback already interrupting; a later one finds a null pointer.
    const auto stopWatching = qScopeGuard([&] {
        clock->cancelTimer(timer);
        std::lock_guard lock(watch->mutex);
        watch->engine = nullptr;
    });

    // The caller of "shouldDisplay", made before the script runs, with the original helpers:
    // an exception thrown by the function gives false, any other result its truth value.
    const QJSValue callShouldDisplay = engine.evaluate(QStringLiteral(
        "(function (apply, truth) {"
        "  return function (f, args) {"
        "    try { return truth(apply(f, undefined, args)); } catch (e) { return false; }"
        "  };"
        "})(Reflect.apply, Boolean)"));
    if (!callShouldDisplay.isCallable())
        return false;

    // The time limit has been running since before the wrapper was made, so script, argument
    // conversion and call share one budget.
    engine.evaluate(text, QStringLiteral("rate.js"));
    if (engine.isInterrupted()) {
        qCWarning(lcJsHandler) << "the display script ran out of time";
        return false;
    }
    if (engine.hasError())
        engine.catchError(); // a failing script may still have defined the function
    // A top-level function or var becomes a property of the global object; a let or const does not
    // and is not found here.
    const QJSValue function = engine.globalObject().property(QStringLiteral("shouldDisplay"));
    if (!function.isCallable())
        return false;
    QJSValue values = engine.newArray(uint(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i)
        values.setProperty(quint32(i), plainValueToScript(engine, arguments.at(i), 0));
    // The array is spread into separate parameters by the wrapper. Truth follows JavaScript: a
    // returned 0 or "" gives false, but the string "no" gives true.
    const QJSValue result = callShouldDisplay.call({function, values});
    if (engine.isInterrupted()) {
        qCWarning(lcJsHandler) << "the display script ran out of time";
        return false;
    }
    // The wrapper returns a boolean whenever it completes, so anything else means the call itself
    // failed.
    if (engine.hasError() || !result.isBool()) {
        engine.catchError();
        return false;
    }
    return result.toBool();
}

} // namespace purgo
