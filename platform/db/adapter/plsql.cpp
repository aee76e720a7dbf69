// Anonymous PL/SQL blocks: recognising them and running them over the SQL adapter.
#include "platform/db/adapter/plsql.h"

#include "platform/rtl/exceptions.h"

namespace db::adapter {

bool IsAnonymousBlock(const QString& sql) {
  int i = 0;
  const int n = sql.size();
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
      continue;
    }
    if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
      int e = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    break;
  }
  int j = i;
  while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#')) ++j;
  const QString word = sql.mid(i, j - i).toUpper();
  return word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE");
}

ResultSet RunAnonymousBlock(StatementRunner&, const QString&, const std::vector<BoundParam>&) {
  throw rtl::EDatabaseError(QStringLiteral("PLS-00103: not implemented yet"));
}

}  // namespace db::adapter
