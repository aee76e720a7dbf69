#pragma once
// Delphi's TStringList: lines of text, NAME=VALUE access, and the whole text joined by line breaks.
#include <QStringList>
#include <functional>

namespace rtl {

class TStringList {
 public:
  TStringList() : version_(nextVersion()) {}
  TStringList(const QStringList& lines) : lines_(lines), version_(nextVersion()) {}
  // A copy has its own change counter (a user that read another list never mistakes the copy for
  // it) and no change handler of its own.
  TStringList(const TStringList& o) : lines_(o.lines_), version_(nextVersion()) {}
  TStringList& operator=(const TStringList& o) { lines_ = o.lines_; touch(); return *this; }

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
  // Saves the lines in the Windows-1252 code page, each followed by "\r\n". The file is written aside
  // in the same folder and moved into place when complete, so a failure leaves no half-written file
  // (and an existing one as it was); it fails with an Exception naming the file.
  void SaveToFile(const QString& fileName) const;
  // Reads a Windows-1252 file and splits it as SetText does (no empty last line from a final break).
  void LoadFromFile(const QString& fileName);
  // NAME=VALUE lines, the name matched without letter case.
  QString Values(const QString& name) const;
  void SetValues(const QString& name, const QString& value);
  int IndexOfName(const QString& name) const;
  QString Names(int index) const;
  const QStringList& lines() const { return lines_; }
  void Assign(const TStringList& other) { lines_ = other.lines_; touch(); }
  // Change stamp, new on every change (unique across all lists of the process): users re-read
  // derived state when it differs from the one they saw (a query its parameters).
  unsigned version() const { return version_; }
  // Called after every change (a query closes itself when its SQL changes). Not copied.
  std::function<void()> OnChange;

 private:
  static unsigned nextVersion();
  void touch() {
    version_ = nextVersion();
    if (OnChange) OnChange();
  }
  QStringList lines_;
  unsigned version_;
};

}  // namespace rtl
