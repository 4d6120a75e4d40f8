#pragma once
// One row of the engine's attribute-dictionary table: how a key is written, how it is read when
// present, and what an absent (or wrong-typed) key means. The rows are listed in the order in
// which a dictionary is applied, and the same table drives the writer, the reader and the tests.
#include <QVariant>
#include <functional>

class VorudOdaziv;

struct VorudOdazivAttributeKey {
    enum class Type {
        Boolean,        // written as a boolean
        Integer,        // written as an integer
        Real,           // written as a single-precision real
        RealAsInteger,  // an integer written as a single-precision real; read back without the fraction
        Color,          // a colour dictionary
    };
    enum class WhenAbsent {
        Unchanged,     // the current value stays
        Fixed,         // the reader applies `absentValue`
        CurrentValue,  // the reader applies the current value again (so its rule, e.g. a clamp, holds)
    };

    const char* key;
    Type type;
    WhenAbsent whenAbsent;
    // For Fixed: the value applied (bool, qint64 or double).
    QVariant absentValue;
    // The stored value (bool, qint64 or double; a colour dictionary map), or an invalid QVariant
    // when the key is left out of the written dictionary.
    std::function<QVariant(const VorudOdaziv&)> read;
    // Applies a value of the row's type: bool, qint64 (also for RealAsInteger), double, or a
    // colour dictionary map.
    std::function<void(VorudOdaziv&, const QVariant&)> apply;
};
