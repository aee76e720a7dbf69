#pragma once
// Desks: programs that work on one ERP database file (or one PostgreSQL server, FILE being its
// "postgresql://" URI) at the same time, as the clerks' desks do. The test and the benchmark start
// their own executable again with "--desk ROLE ..." to make a desk; each desk drives the real
// database layer (the engine, the datasets, the update objects and the stand-in's server) with the
// statements the windows use.
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace desks {

// The titles the work of the desks runs on (made by PrepareWork): titles receivable 880001..880200
// and titles payable 880101..880106, of 1,000.00 each.
constexpr int kReceivables = 200;
constexpr int kPayables = 6;
constexpr long long kFirstReceivable = 880001;
constexpr long long kFirstPayable = 880101;

// Runs the desk that argv asks for ("--desk ROLE ..."), returning its exit code; -1 when argv asks
// for none. Roles:
//   liquida|banco|pagar|sequencia FILE MILLISECONDS SEED OUT
//     the work of one desk for that long; OUT receives its log (see Results)
//   script FILE
//     reads commands from stdin, one per line, and answers each on stdout with one line
//     ("ok [value]" or "erro <message>"): sql <statement> | begin | commit | rollback |
//     abre <title payable> | campo <field> <value> | grava | valor <field> | estado | sai
//   leitor FILE MILLISECONDS   a plain SQLite reader that holds a read transaction that long
//   escritor FILE MILLISECONDS a plain SQLite writer that holds the write lock that long (on a
//                              server: a plain client holding title payable 2000 locked)
//   abre FILE                  opens (building a new file or database when needed) and closes
// Each of the last three writes "pronto" on stdout once it holds what it holds.
int RunIfDesk(int argc, char** argv);

// Makes a database file from the demo database with the titles of the desks' work (on a server: builds
// the ERP database there and adds the titles).
void PrepareWork(const QString& file);

// A desk started as a child process, with pipes to its stdin and stdout.
class Desk {
 public:
  Desk(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;
  // One command line of a script desk, and its answer (waits up to timeoutMs).
  std::string ask(const std::string& command, int timeoutMs = 30000);
  // The next line of its output ("" when it ended or the time ran out).
  std::string readLine(int timeoutMs = 30000);
  int wait();   // its exit code
  static std::string self();   // this executable

 private:
  int pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  int status_ = -1;
};

// What a working desk reports (OUT): per operation the count, the longest time it took and the
// refusals; the receipts it wrote, the sequence values it took and the title-payable saves.
struct Stat {
  long long count = 0, refused = 0, locked = 0, failed = 0;
  double maxMs = 0;
};
struct Save {
  long long title = 0, order = 0;
  QString readObs, readBank, readValue, wroteObs, wroteBank, wroteValue;
};
struct Results {
  std::map<std::string, Stat> stats;
  std::map<long long, double> received;   // title receivable -> sum of the receipts written
  std::vector<long long> sequence;         // values taken
  std::vector<Save> saves;
  QStringList errors;                      // unexpected errors
};
Results ReadResults(const std::vector<QString>& files);

}  // namespace desks
