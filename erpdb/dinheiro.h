#pragma once
// Money in the server packages: every amount a package reads is taken by its decimal value and every
// rule is computed in the adapter's decimal type, rounded to cents half away from zero as the server
// rounds (2 % of 51,25 is 1,03, never the 1,02 that binary arithmetic gives).
#include "platform/db/adapter/decimal.h"
#include "platform/rtl/variant.h"

namespace erpdb::detail {

using db::adapter::Decimal;

// The decimal value of a number read from the database (Null and text that is no number: 0).
inline Decimal Dec(const rtl::Variant& v) {
  switch (v.type()) {
    case rtl::Variant::Type::Null: return Decimal(0);
    case rtl::Variant::Type::Integer:
    case rtl::Variant::Type::Boolean: return Decimal(v.toInt());
    default: return db::adapter::DecimalOf(v.toFloat());
  }
}

// An amount rounded to cents, and as the value a server function hands back.
inline Decimal Centavos(const Decimal& v) { return db::adapter::RoundDecimal(v, 2); }
inline rtl::Variant Dinheiro(const Decimal& v) { return rtl::Variant(db::adapter::DecimalToDouble(Centavos(v))); }

}  // namespace erpdb::detail
