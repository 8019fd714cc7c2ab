#include "platform/ui/EnumProperties.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace velt {

namespace {

// The number as the enumeration's storage holds it, all ones when the
// enumeration has no such member.
void Store(QMetaType to, const QMetaEnum& e, qlonglong v, void* out) {
    const bool named = v >= INT_MIN && v <= INT_MAX && e.valueToKey(int(v)) != nullptr;
    const qsizetype size = to.sizeOf();
    if (!named) {
        std::memset(out, 0xFF, size_t(size));
        return;
    }
    switch (size) {
    case 1: *static_cast<int8_t*>(out) = int8_t(v); break;
    case 2: *static_cast<int16_t*>(out) = int16_t(v); break;
    case 4: *static_cast<int32_t*>(out) = int32_t(v); break;
    default: *static_cast<int64_t*>(out) = int64_t(v); break;
    }
}

// What a value of type from reads as: a name or names of the enumeration,
// else the number Qt reads from it. False when it reads as neither.
bool Read(QMetaType from, const void* src, const QMetaEnum& e, qlonglong& v) {
    const int id = from.id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QByteArray keys = id == QMetaType::QString ? static_cast<const QString*>(src)->toUtf8()
                                                         : *static_cast<const QByteArray*>(src);
        bool ok = false;
        const int k = e.keysToValue(keys.constData(), &ok);
        if (ok) {
            v = k;
            return true;
        }
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        // Beyond the 64-bit range the conversion has no defined result.
        const double d = id == QMetaType::Double ? *static_cast<const double*>(src) : *static_cast<const float*>(src);
        if (!(std::fabs(d) < 9.2e18)) {
            v = LLONG_MIN;
            return true;
        }
    }
    // An unsigned value past LLONG_MAX reads as a negative one: no member.
    return QMetaType::convert(from, src, QMetaType::fromType<qlonglong>(), &v);
}

// The types a number or a name reaches an enumeration property in.
const QMetaType kSources[] = {
    QMetaType::fromType<bool>(),       QMetaType::fromType<char>(),      QMetaType::fromType<signed char>(),
    QMetaType::fromType<uchar>(),      QMetaType::fromType<short>(),     QMetaType::fromType<ushort>(),
    QMetaType::fromType<int>(),        QMetaType::fromType<uint>(),      QMetaType::fromType<long>(),
    QMetaType::fromType<ulong>(),      QMetaType::fromType<qlonglong>(), QMetaType::fromType<qulonglong>(),
    QMetaType::fromType<float>(),      QMetaType::fromType<double>(),    QMetaType::fromType<QString>(),
    QMetaType::fromType<QByteArray>(),
};

}  // namespace

void GuardEnumProperties(const QMetaObject& mo) {
    static std::mutex mutex;
    static std::unordered_set<const QMetaObject*> classes;
    static std::unordered_set<int> guarded;
    const std::lock_guard lock(mutex);
    if (!classes.insert(&mo).second) return;
    for (int i = 0; i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (!p.isEnumType() || p.isFlagType()) continue;
        const QMetaType to = p.metaType();
        if (!guarded.insert(to.id()).second) continue;
        const QMetaEnum e = p.enumerator();
        for (const QMetaType from : kSources)
            QMetaType::registerConverterFunction(
                [from, to, e](const void* src, void* dst) {
                    qlonglong v = 0;
                    if (!Read(from, src, e, v)) return false;
                    Store(to, e, v, dst);
                    return true;
                },
                from, to);
    }
}

}  // namespace velt
