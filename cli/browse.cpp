#include "browse.h"

#include "bytebuffer.h"
#include "cp1250.h"
#include "datafile.h"
#include "entryfind.h"
#include "entryrecord.h"
#include "listorder.h"
#include "messages.h"
#include "twoparts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

Exit TellScanProblem(const DataScan &scan, const QString &path, bool forWriting)
{
  switch (scan.status) {
  case DataScan::Read:
  case DataScan::Missing:
    return Done;
  case DataScan::Unreadable:
    Tell(Message::DataFileUnreadable(path, scan.error));
    break;
  case DataScan::TooLarge:
    Tell(Message::DataFileTooLarge(path));
    break;
  case DataScan::CutAtNul:
    Tell(Message::DataFileCutAtNul(path, scan.nulAt, forWriting));
    break;
  }
  return Refused;
}

void TellNoSuchEntry(const QByteArray &name)
{
  Tell(Message::NoSuchEntry(name));
}

namespace {

bool entriesUsable(const DataScan &scan)
{
  return scan.status == DataScan::Read || scan.status == DataScan::Missing || scan.status == DataScan::CutAtNul;
}

// Rows for a file of this size, reserved only: memory never touched costs nothing, and a list
// grown by copying would touch its memory twice over; in whole huge pages.
size_t rowsFor(qint64 size)
{
  return WholeHugePages(size_t(size / 64) * sizeof(quint64)) / sizeof(quint64);
}

// Entries numbered in file order, one part after the other. The list's order goes from one part
// to another at random, so the part of a number is found without a branch.
class PartNumbers {
public:
  template <typename Sizes>
  PartNumbers(int count, Sizes sizeOf) : count(count)
  {
    for (int i = 0; i < count; ++i)
      first[i + 1] = first[i] + quint64(sizeOf(i));
  }
  size_t part(quint64 n) const
  {
    size_t part = 0;
    for (int i = 1; i < count; ++i)
      part += n >= first[i];
    return part;
  }
  size_t index(quint64 n, size_t part) const { return size_t(n - first[part]); }
  // Whether more than the first part has any.
  bool several() const { return first[count] > first[1]; }

private:
  int count;
  quint64 first[MostScanParts + 1] = {0};
};

// The list's order of two names kept in UTF-8: only names whose heads agree are compared whole,
// and they are few, so they are taken back to Windows-1250 then.
int compareUtf8Names(QByteArrayView a, QByteArrayView b)
{
  QVarLengthArray<char, 256> x(a.size()), y(b.size());
  return CollationCompare(QByteArrayView(x.data(), WriteCp1250(x.data(), a) - x.data()),
                          QByteArrayView(y.data(), WriteCp1250(y.data(), b) - y.data()));
}

inline void prefetch(const void *p)
{
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  Q_UNUSED(p);
#endif
}

// The place after the last `c` in [begin, before), or `begin`.
const char *lastOf(const char *begin, const char *before, char c)
{
#ifdef __GLIBC__
  const void *p = before > begin ? ::memrchr(begin, c, size_t(before - begin)) : nullptr;
  return p ? static_cast<const char *>(p) + 1 : begin;
#else
  while (before > begin && before[-1] != c)
    --before;
  return before;
#endif
}


// The first CR or LF in [from, end), or `end`; and the place after the last one in [begin, at),
// or `begin`. Both look in windows that grow, so that in a file of one kind of line end the
// other kind is never looked for far beyond the line.
const char *lineEndFrom(const char *from, const char *end)
{
  for (size_t window = 512; from < end; window *= 2) {
    const char *to = size_t(end - from) > window ? from + window : end;
    const char *stop = FirstOf(from, FirstOf(from, to, '\n'), '\r');
    if (stop != to)
      return stop;
    from = to;
  }
  return end;
}

const char *lineStartBefore(const char *begin, const char *at)
{
  for (size_t window = 512; at > begin; window *= 2) {
    const char *from = size_t(at - begin) > window ? at - window : begin;
    const char *start = lastOf(lastOf(from, at, '\n'), at, '\r');
    if (start != from)
      return start;
    at = from;
  }
  return begin;
}

// The names that differ from `name` only in letter case or Polish marks, in the list's order:
// what the user may have meant.
void tellNamesLike(const QString &path, const QByteArray &name)
{
  const auto folded = [](QByteArrayView text) { return LowerCp1250(FoldPolishMarks(text)); };
  const QByteArray wanted = folded(name);
  QList<QByteArray> like;
  ScanDataFile(path, 1, [&](int, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      const QByteArrayView found = EntryNameView(QByteArrayView(start, stop - start));
      if (found.size() == wanted.size() && folded(found) == wanted)
        like.append(found.toByteArray());
      return true;
    });
  });
  if (like.isEmpty())
    return;
  std::stable_sort(like.begin(), like.end(), [](const QByteArray &a, const QByteArray &b) {
    return CollationCompare(a, b) < 0;
  });
  like.erase(std::unique(like.begin(), like.end()), like.end());
  Tell(Message::DidYouMean(like));
}

}  // namespace

Exit ListNames(const QString &path, const QByteArray *prefix)
{
  const QByteArray lowerPrefix = prefix ? LowerCp1250(*prefix) : QByteArray();
  const auto beginsWithPrefix = [&](const char *name, size_t size) {
    if (size < size_t(lowerPrefix.size()))
      return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i)
      if (LowerCp1250(name[i]) != lowerPrefix[i])
        return false;
    return true;
  };
  // Each part keeps its names as lines in UTF-8, ready to be written, and the collation head
  // of each, taken while the name is at hand in Windows-1250.
  struct Part {
    LargeVector<quint64> heads;
    LargeVector<quint32> lines;  // where each starts in `utf8`; it ends where the next starts
    Utf8Lines utf8;
    qsizetype lineCount = 0;
  };
  const int partCount = PartsAtOnce();
  Part parts[MostScanParts];
  const auto opened = [&](qint64 size) {
    for (int i = 0; i < partCount; ++i) {
      parts[i].heads.reserve(rowsFor(size));
      parts[i].lines.reserve(rowsFor(size));
      parts[i].utf8.reserve(qsizetype(WholeHugePages(size_t(size / 8))));
    }
  };
  const DataScan scan = ScanDataFile(path, partCount, [&](int part, const char *begin, const char *end) {
    Part &p = parts[part];
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      // As many lines as the window reads at the most: each costs memory here too.
      if (++p.lineCount > MaxDataFileLines)
        return false;
      const QByteArrayView name = EntryNameView(QByteArrayView(start, stop - start));
      if (prefix && !beginsWithPrefix(start, size_t(name.size())))
        return true;
      p.heads.push_back(CollationHead(name));
      p.lines.push_back(quint32(p.utf8.size()));
      p.utf8.line(name);
      return true;
    });
  }, opened);
  const Exit problem = TellScanProblem(scan, path, false);
  if (!entriesUsable(scan))
    return problem;
  for (int i = scan.countingParts; i < partCount; ++i)
    parts[i] = Part();
  qsizetype lineCount = 0;
  for (const Part &p : parts)
    lineCount += p.lineCount;
  if (lineCount > MaxDataFileLines) {
    Tell(Message::DataFileTooManyLines(path));
    return Refused;
  }

  const PartNumbers numbers(partCount, [&](int i) { return parts[i].lines.size(); });
  const auto line = [&](quint64 n) {
    const size_t part = numbers.part(n);
    const Part &p = parts[part];
    const size_t i = numbers.index(n, part);
    const quint32 at = p.lines[i];
    const qsizetype end = i + 1 < p.lines.size() ? qsizetype(p.lines[i + 1]) : p.utf8.size();
    return QByteArrayView(p.utf8.view().data() + at, end - at);
  };
  // The lines go out as the list is sorted: the calling thread writes its stretches of the list
  // at once and then the others as they come, whose places the other threads find (each in its
  // row: the part in the top three bits, where the line starts and its length below). The order
  // goes all over the lines, so the places of those a few rows ahead are asked for before they
  // are needed.
  PieceWriter out;
  const char *texts[MostScanParts] = {};
  qsizetype largest = 0;
  for (int i = 0; i < partCount; ++i) {
    texts[i] = parts[i].utf8.view().data();
    largest = std::max(largest, parts[i].utf8.size());
  }
  // A line's length fits in a row's 29 bits where no part's lines reach 512 MiB, as only a file
  // of long names alone, read in few parts, could.
  const bool packable = largest < (qsizetype(1) << 29);
  const auto forEachLine = [&](quint64 *begin, quint64 *end, auto use) {
    for (quint64 *row = begin; row != end; ++row) {
      if (end - row > 16) {
        const quint64 n = row[16];
        const size_t part = numbers.part(n);
        prefetch(&parts[part].lines[numbers.index(n, part)]);
      }
      use(row, line(*row));
    }
  };
  LargeVector<quint64> heads[MostScanParts];
  for (int i = 0; i < partCount; ++i)
    heads[i] = std::move(parts[i].heads);
  // Sorted in shares at once only where the file was read in parts.
  const UnsetLargeVector<quint64> order = ListOrder(
      heads, partCount, numbers.several() ? partCount : 1,
      [&](quint32 a, quint32 b) { return compareUtf8Names(line(a).chopped(1), line(b).chopped(1)); },
      [&](int share, quint64 *begin, quint64 *end) {
        if (share == 0)
          forEachLine(begin, end, [&](quint64 *, QByteArrayView text) { out.add(text); });
        else if (packable)
          forEachLine(begin, end, [&](quint64 *row, QByteArrayView text) {
            const size_t part = numbers.part(*row);
            *row = quint64(part) << 61 | quint64(text.data() - texts[part]) << 29 | quint64(text.size());
          });
      },
      [&](quint64 *begin, quint64 *end) {
        for (const quint64 *place = begin; place != end; ++place)
          out.add(packable ? QByteArrayView(texts[*place >> 61] + ((*place >> 29) & 0xFFFFFFFF),
                                            qsizetype(*place & 0x1FFFFFFF))
                           : line(*place));
      },
      // The calling thread's share is the smaller: it writes every line too.
      0.375);
  const size_t count = order.size();
  if (!out.finish())
    return Refused;
  return prefix && count == 0 ? Refused : problem;
}

Exit PrintEntry(const QString &path, const QByteArray &name)
{
  // The first record of the name in each part; the first part's comes first in the file.
  QByteArray found[MostScanParts];
  bool has[MostScanParts] = {};
  const size_t n = size_t(name.size());
  const DataScan scan = ScanDataFile(path, PartsAtOnce(), [&](int part, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      const size_t size = size_t(stop - start);
      // The bytes first, as they rule out nearly every record at once.
      if (size < n || std::memcmp(start, name.constData(), n) != 0 || EntryNameView(QByteArrayView(start, stop)) != name)
        return true;
      found[part] = QByteArray(start, qsizetype(size));
      has[part] = true;
      return false;
    });
  });
  const Exit problem = TellScanProblem(scan, path, false);
  if (!entriesUsable(scan))
    return problem;
  int part = 0;
  while (part < scan.countingParts && !has[part])
    ++part;
  if (part == scan.countingParts) {
    TellNoSuchEntry(name);
    if (scan.status != DataScan::Missing)
      tellNamesLike(path, name);
    return Refused;
  }
  Output out;
  for (const QByteArray &line : EntryBodyLines(found[part]))
    out.line(line);
  return out.finish() ? problem : Refused;
}

Exit FindText(const QString &path, const QByteArray &text, FindRules rules)
{
  const EntryFinder finder(text, rules);
  if (finder.findsNothing())
    return Refused;
  // Every record that matches holds this word: only around its places are records looked at.
  const FoldedSearch &search = finder.longestWord();
  // Each part gathers its entries found, in UTF-8, with the collation head of each name; then
  // they go out in the list's order, sorted as list sorts (entries of one name in file order).
  // An entry's text ends where the next one's begins; a part's text stays well below 4 GiB, as
  // it holds only what matched.
  struct Place {
    quint32 begin, nameEnd;  // in the part's text
  };
  const int partCount = PartsAtOnce();
  Utf8Lines found[MostScanParts];
  LargeVector<quint64> heads[MostScanParts];
  LargeVector<Place> places[MostScanParts];
  QList<QByteArrayView> lines[MostScanParts];
  const auto showMatches = [&](int part, QByteArrayView record) {
    // With one word, a place found is the match; several must all be there first.
    if (finder.wordCount() > 1 && !finder.matches(record))
      return;
    bool any = false;
    lines[part].clear();
    finder.forEachPlace(record, [&](const EntryFinder::Place &at) {
      any = true;
      if (!at.inName)
        lines[part].append(at.line);
    });
    if (!any)
      return;
    const QByteArrayView name = EntryNameView(record);
    Utf8Lines &sink = found[part];
    Place place{quint32(sink.size()), 0};
    sink.line(name);
    place.nameEnd = quint32(sink.size());
    for (const QByteArrayView line : std::as_const(lines[part]))
      sink.line(line, "\t");
    heads[part].push_back(CollationHead(name));
    places[part].push_back(place);
  };
  const DataScan scan = ScanDataFile(path, partCount, [&](int part, const char *begin, const char *end) {
    // The record of each place found: from the line end before it (the block begins at a line's
    // start) to the line end after it.
    for (const char *at = begin; (at = search.find(at, end)) != end;) {
      const char *start = lineStartBefore(begin, at);
      const char *stop = lineEndFrom(at, end);
      showMatches(part, QByteArrayView(start, stop - start));
      at = stop;
    }
    return true;
  }, [&](qint64 size) {
    for (int i = 0; i < partCount; ++i) {
      heads[i].reserve(rowsFor(size));
      places[i].reserve(rowsFor(size));
      found[i].reserve(qsizetype(WholeHugePages(size_t(size / 8))));
    }
  });
  const Exit problem = TellScanProblem(scan, path, false);
  for (int i = scan.countingParts; i < partCount; ++i) {
    heads[i].clear();
    places[i].clear();
  }
  const PartNumbers numbers(partCount, [&](int i) { return places[i].size(); });
  const auto piece = [&](quint64 n, bool nameOnly) {
    const size_t part = numbers.part(n);
    const size_t at = numbers.index(n, part);
    const Place &p = places[part][at];
    const qsizetype end = nameOnly ? qsizetype(p.nameEnd) - 1
                          : at + 1 < places[part].size() ? qsizetype(places[part][at + 1].begin)
                                                         : found[part].size();
    return QByteArrayView(found[part].view().data() + p.begin, end - qsizetype(p.begin));
  };
  const UnsetLargeVector<quint64> order =
      ListOrder(heads, partCount, numbers.several() ? partCount : 1,
                [&](quint32 a, quint32 b) { return compareUtf8Names(piece(a, true), piece(b, true)); });
  PieceWriter out;
  for (const quint64 n : order)
    out.add(piece(n, false));
  if (!out.finish())
    return Refused;
  return order.empty() ? Refused : problem;
}
