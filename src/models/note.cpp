/*
 * Converts loosely typed stored values into a note's whole-number, real and flag fields, and keeps
 * a note's sizes and opacity in range. Whole numbers are truncated toward zero and clamped to
 * int's range. Anything that cannot become a number throws std::invalid_argument through fail,
 * whose message names the value's type and text.
 */
#include "models/note.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
[[noreturn]] void fail(const char* expected, const QVariant& value) {
    const char* type = value.isValid() ? value.typeName() : "empty";
    throw std::invalid_argument(std::string("cannot convert ") + type + " value '" +
                                value.toString().toStdString() + "' to " + expected);
}

int clamp_to_int(double value) {
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Truncation comes before the clamp: 2.9 gives 2, -2.9 gives -2, and 1e12 gives the largest
    // int.
    return static_cast<int>(std::clamp(std::trunc(value), lowest, highest));
}
}  // namespace

Note& Note::normalise() {
    font_size = std::max(font_size, 1);
    opacity = std::min(std::max(opacity, 0.0), 1.0);
    // This must follow the min/max pair, because std::max and std::min pass a NaN through
    // unchanged; here it becomes the default.
    if (std::isnan(opacity)) opacity = DEFAULT_OPACITY;
    width = std::max(width, 1);
    height = std::max(height, 1);
    return *this;
}

int whole_number_from(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // Infinity and NaN are refused rather than clamped.
            if (!std::isfinite(number)) fail("a whole number", value);
            return clamp_to_int(number);
        }
        case QMetaType::QString: {
            bool ok = false;
            // Only base-10 integer text is accepted: " 42 " gives 42, while "12.5" throws.
            const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
            if (!ok) fail("a whole number", value);
            return clamp_to_int(static_cast<double>(number));
        }
        default:
            fail("a whole number", value);
    }
}

double real_number_from(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? 1.0 : 0.0;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        case QMetaType::QString: {
            bool ok = false;
            const double number = value.toString().trimmed().toDouble(&ok);
            if (!ok) fail("a number", value);
            return number;
        }
        default:
            fail("a number", value);
    }
}

bool loose_truth_from(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Any non-empty text is true, even "0" or "false".
    if (value.typeId() == QMetaType::QString) return !value.toString().isEmpty();
    // Every other type follows the number rules, so an unconvertible value throws.
    return real_number_from(value) != 0.0;
}
