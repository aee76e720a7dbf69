// LISTAGG([DISTINCT] measure, separator) WITHIN GROUP (ORDER BY keys): the aggregate __KLISTAGG.
// The translation calls it as __KLISTAGG(ordem, text, separator, key1, key2, ...), the measure
// already as its text (as || writes it). ordem is "D" (distinct) or "A", then two letters per key:
// "A"/"D" for the direction and "L"/"F" for where the NULLs go.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/db/adapter/state.h"

namespace db::adapter {

namespace {

// A sort key read from its SQLite value once, so sorting need not go back to SQLite. The type
// decides which field counts: num for integers and floats, text for text and blobs, neither for
// NULL.
struct Key {
  int type = SQLITE_NULL;
  double num = 0;
  std::string text;
};

struct Entry {
  std::string value;
  std::vector<Key> keys;
};

// Lives on the heap because SQLite's aggregate context is raw zero-filled memory, released without
// running destructors. The context holds just a pointer to it; step allocates the object and
// finalize must delete it.
struct Agg {
  std::string ordem;
  std::string separator;
  bool started = false;
  std::vector<Entry> entries;
};

Key keyOf(sqlite3_value* v) {
  Key k;
  k.type = sqlite3_value_type(v);
  if (k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT) {
    k.num = sqlite3_value_double(v);
  } else if (k.type != SQLITE_NULL) {
    const unsigned char* p = sqlite3_value_text(v);
    k.text.assign(reinterpret_cast<const char*>(p ? p : reinterpret_cast<const unsigned char*>("")),
                  static_cast<size_t>(sqlite3_value_bytes(v)));
  }
  return k;
}

bool numeric(const Key& k) { return k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT; }

// <0, 0, >0 without NULLs: numbers by value, anything else by its text.
int compare(const Key& a, const Key& b) {
  if (numeric(a) && numeric(b)) return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
  auto text = [](const Key& k) {
    if (!numeric(k)) return k.text;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", k.num);
    return std::string(buf);
  };
  std::string x = text(a), y = text(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// With create false it asks for zero bytes, which makes SQLite return null when no row reached
// step. finalize relies on that to tell an empty group.
Agg** slot(sqlite3_context* ctx, bool create) {
  return static_cast<Agg**>(sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(Agg*)) : 0));
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Agg** p = slot(ctx, true);
  if (!p) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (!*p) *p = new Agg;
  Agg& a = **p;
  // ordem and the separator come from the group's first row, before the NULL test below, so a NULL
  // measure there still sets them. Later rows' values for both are ignored.
  if (!a.started) {
    const unsigned char* ordem = sqlite3_value_text(argv[0]);
    a.ordem = ordem ? reinterpret_cast<const char*>(ordem) : "A";
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL)
      a.separator.assign(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                         static_cast<size_t>(sqlite3_value_bytes(argv[2])));
    a.started = true;
  }
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return;  // NULLs are left out
  Entry e;
  e.value.assign(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), static_cast<size_t>(sqlite3_value_bytes(argv[1])));
  // The keys start at argv[3], after ordem, the measure and the separator.
  for (int k = 3; k < argc; ++k) e.keys.push_back(keyOf(argv[k]));
  a.entries.push_back(std::move(e));
}

void finalize(sqlite3_context* ctx) {
  Agg** p = slot(ctx, false);
  if (!p || !*p) {
    sqlite3_result_null(ctx);
    return;
  }
  Agg* a = *p;
  *p = nullptr;
  const std::string& ordem = a->ordem;
  std::stable_sort(a->entries.begin(), a->entries.end(), [&](const Entry& x, const Entry& y) {
    for (size_t k = 0; k < x.keys.size() && k < y.keys.size(); ++k) {
      // Key k has its two letters at 1 + 2k and 2 + 2k. With "ADLAF", key 0 reads D and L
      // (descending, NULLs last) and key 1 reads A and F (ascending, NULLs first).
      bool desc = ordem.size() > 1 + 2 * k && ordem[1 + 2 * k] == 'D';
      bool nullsFirst = ordem.size() > 2 + 2 * k && ordem[2 + 2 * k] == 'F';
      bool xn = x.keys[k].type == SQLITE_NULL, yn = y.keys[k].type == SQLITE_NULL;
      if (xn || yn) {
        if (xn == yn) continue;
        // Exactly one side is NULL here, and its place follows the F or L letter alone: a
        // descending key does not turn it round.
        return xn == nullsFirst;
      }
      int c = compare(x.keys[k], y.keys[k]);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return false;
  });
  std::string out;
  bool any = false;
  // The views point into the entries' own strings, so the entries must stay unchanged until the
  // loop ends and a is deleted.
  std::unordered_set<std::string_view> seen;
  for (const Entry& e : a->entries) {
    if (!ordem.empty() && ordem[0] == 'D' && !seen.insert(e.value).second) continue;  // the first of equal values
    if (any) out += a->separator;
    out += e.value;
    any = true;
    // The limit counts bytes, not characters, and is tested after each append: exactly 4000 still
    // passes.
    if (out.size() > 4000) {
      delete a;
      sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
      return;
    }
  }
  delete a;
  // An empty text becomes NULL, which covers a group whose measures were all NULL.
  if (out.empty())
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The -1 accepts any number of arguments, needed because the count of sort keys varies. Passing
// step and finalize with no scalar function is what makes it an aggregate.
void RegisterListagg(sqlite3* db, HandleState* st) {
  sqlite3_create_function_v2(db, "__KLISTAGG", -1, SQLITE_UTF8, st, nullptr, step, finalize, nullptr);
}

}  // namespace db::adapter
