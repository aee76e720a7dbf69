#pragma once
// Delphi's TStringList: lines of text, NAME=VALUE access, and the whole text joined by line breaks.
#include <QStringList>

namespace rtl {

class TStringList {
 public:
  TStringList() = default;
  TStringList(const QStringList& lines) : lines_(lines) {}

  int Count() const { return static_cast<int>(lines_.size()); }
  const QString& operator[](int i) const { return lines_[i]; }
  void Add(const QString& line) { lines_.append(line); touch(); }
  void Insert(int index, const QString& line) { lines_.insert(index, line); touch(); }
  void Delete(int index) { lines_.removeAt(index); touch(); }
  void Clear() { lines_.clear(); touch(); }
  void Set(int index, const QString& line) { lines_[index] = line; touch(); }
  int IndexOf(const QString& line) const;                 // without letter case, as Delphi does; -1 when absent
  // Text: lines joined by "\r\n" (plus a final one); setting it splits on "\r\n", "\n" or "\r".
  QString Text() const;
  void SetText(const QString& text);
  // NAME=VALUE lines, the name matched without letter case.
  QString Values(const QString& name) const;
  void SetValues(const QString& name, const QString& value);
  int IndexOfName(const QString& name) const;
  QString Names(int index) const;
  const QStringList& lines() const { return lines_; }
  void Assign(const TStringList& other) { lines_ = other.lines_; touch(); }
  // Changes counter, bumped on every change: users re-read derived state (a query its parameters).
  unsigned version() const { return version_; }

 private:
  void touch() { ++version_; }
  QStringList lines_;
  unsigned version_ = 0;
};

}  // namespace rtl
