#pragma once
// Shared by the files of erpdb: the packages' registration and their reads of the database.
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "erpdb/dinheiro.h"
#include "platform/db/engine.h"

struct sqlite3;

namespace erpdb::detail {

// Runs one Oracle statement on the handle for a server package (through the handle's own engine).
db::ResultSet Select(sqlite3* handle, const QString& sql, const std::vector<db::BoundParam>& params);

// A hot read of the packages (one per row of a list) through a statement in the embedded database's own
// SQL on its tables, prepared once per connection: `sql` lives as long as the program (it is the key),
// its parameters ?1, ?2... are bound in order (numbers, dates, nulls). The columns in `textos` (bit i for
// column i) may hold text; any other column holding anything but a number or null, a parameter of
// another kind, or a statement that cannot be prepared gives false, and the caller reads through the
// engine's statement instead. Rows hold integers, doubles (dates as days), texts and nulls.
bool LePreparada(sqlite3* handle, const char* sql, std::initializer_list<rtl::Variant> params, unsigned textos,
                 std::vector<std::vector<rtl::Variant>>& out);

// Called before each build script runs, with its name (tests: a full disk at a chosen script).
std::function<void(sqlite3*, const char*)>& BeforeScript();

// Registers every server function and procedure of the ERP's packages on the handle.
void RegisterPackages(sqlite3* handle);
// The value functions of the title packages (titulos.cpp), and the open amount of a title
// receivable at a base date (every receipt counted when the date is null).
void RegisterTitulos(sqlite3* handle);
Decimal ValorAbertoReceber(sqlite3* handle, const rtl::Variant& titulo, const rtl::Variant& base);
// The value functions of titles receivable read the title through statements of their own and compute
// in whole cents where the title's amounts allow it; set, they read it through the engine and compute
// every title in decimal (the tests compare the two).
bool& SoDecimal();
// The packages of each part of the ERP: titles receivable, banks and collection (receber.cpp);
// titles payable, contracts, materials, cost objects and accounting (pagar.cpp); the KOLVA schema,
// sales and the other schemas, and the MASTER side of the database link (geral.cpp).
void RegisterReceber(sqlite3* handle);
void RegisterPagar(sqlite3* handle);
// What was settled of a title payable up to a day, in a currency (null: the title's), as
// KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO gives it (pagar.cpp).
Decimal ValorLiquidadoPagar(sqlite3* handle, const rtl::Variant& titulo, const rtl::Variant& data, const rtl::Variant& moeda);
// Whether nothing of the title was settled up to the day (no payment, invoice payment or reversal):
// then its settled value is 0 in every currency.
bool NadaLiquidadoPagar(sqlite3* handle, const rtl::Variant& titulo, const rtl::Variant& data);
// Reads what NadaLiquidadoPagar and ValorLiquidadoPagar need for the title and day together with the
// title's VALOR, VALOR_PAGO, DATA_BAIXA, DATA_VENCIMENTO, VALOR_JUROS and ABATIMENTO (`colunas`, empty
// when there is no such title), in one read kept for those two: false when it cannot read them so.
bool LeTituloPagarLiquidado(sqlite3* handle, const rtl::Variant& titulo, const rtl::Variant& data,
                            std::vector<rtl::Variant>& colunas);
void RegisterGeral(sqlite3* handle);

// A mark of what the database held when a package kept something it read: it still holds the
// same while neither this connection nor another one has written since (the connection's change
// count and the database's data version are unchanged).
struct Marca {
  sqlite3* handle = nullptr;
  long long alteracoes = -1;
  unsigned versao = 0;
  static Marca De(sqlite3* handle);
  bool operator==(const Marca& o) const { return alteracoes >= 0 && handle == o.handle && alteracoes == o.alteracoes && versao == o.versao; }
};

// The configuration value of a column of KOLVA.CONFIG_KOLVA, upper case ("" when it cannot be read).
QString configuracao(sqlite3* h, const char* coluna);

}  // namespace erpdb::detail
