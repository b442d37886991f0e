// The entries of a pack held compactly: their texts as UTF-8 in large blocks, each entry a few
// numbers, so that a pack of millions of entries takes little more memory than its file.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace brenvik {

// One key=value entry of a pack, under its section (a class file name).
struct PackEntry {
  QString section;
  QString key;   // the original text
  QString value; // the translation

  friend bool operator==(const PackEntry &, const PackEntry &) = default;
};

// An iterator over a container that makes its items on demand: container[i] by value.
template <class Container, class Item> class MadeItemIterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Item;
  using difference_type = qsizetype;
  using pointer = void;
  using reference = Item;

  MadeItemIterator(const Container *container, qsizetype at) : container_(container), at_(at) {}
  Item operator*() const { return (*container_)[at_]; }
  MadeItemIterator &operator++() {
    ++at_;
    return *this;
  }
  friend bool operator==(const MadeItemIterator &, const MadeItemIterator &) = default;

private:
  const Container *container_;
  qsizetype at_;
};

// A list of pack entries. Copies share the texts, which are never changed in place: a copy is as
// cheap as a pointer, a change to one copy leaves the others as they were, and copies the
// entries' places but not their texts. Sections are
// numbered in the order they were added; entries refer to them by number.
class PackEntries {
public:
  PackEntries();
  PackEntries(const QList<PackEntry> &entries); // NOLINT: a list of entries is a pack's entries
  PackEntries(std::initializer_list<PackEntry> entries);

  qsizetype size() const { return static_cast<qsizetype>(data_->records.size()); }
  bool isEmpty() const { return size() == 0; }

  // Entry i, its texts made as QStrings.
  PackEntry operator[](qsizetype i) const { return {section(i), key(i), value(i)}; }
  QString section(qsizetype i) const;
  QString key(qsizetype i) const;
  QString value(qsizetype i) const;
  // Entry i's key and translation decoded into `key` and `value`, whose room is used again: for
  // a pass over many entries that needs one entry's texts at a time.
  void textsInto(qsizetype i, QString &key, QString &value) const;
  // The texts as the store holds them: well-formed UTF-8, valid until the entries change.
  QByteArrayView sectionUtf8(qsizetype i) const { return sectionName(sectionNumber(i)); }
  QByteArrayView keyUtf8(qsizetype i) const { return text(record(i).key, record(i).keySize); }
  QByteArrayView valueUtf8(qsizetype i) const { return text(record(i).value, record(i).valueSize); }

  // The number of entry i's section, and the sections' names by number.
  qsizetype sectionNumber(qsizetype i) const { return record(i).section; }
  qsizetype sectionCount() const { return static_cast<qsizetype>(data_->sections.size()); }
  QByteArrayView sectionName(qsizetype section) const;

  // Adds a section named `utf8` (well-formed UTF-8) and returns its number. The same name may
  // be added twice: the two are then two sections of one name.
  qsizetype addSection(QByteArrayView utf8);
  // Appends an entry of section `section` (a number addSection gave); texts in UTF-8.
  void append(qsizetype section, QByteArrayView keyUtf8, QByteArrayView valueUtf8);
  // Appends `entry`, under the last section added when that has its name, else a new one.
  void append(const PackEntry &entry);
  // Gives entry i the translation `utf8`.
  void setValue(qsizetype i, QByteArrayView utf8);
  // An empty list that shares this one's texts: appendEntryOf(*this, …) then copies no text.
  PackEntries sharingTexts() const;
  // Appends entry i of `from` under section `section` of this list.
  void appendEntryOf(const PackEntries &from, qsizetype i, qsizetype section);
  // Puts the entries in the order of `order` (a permutation of 0..size()-1): entry k becomes the
  // entry that was order[k]. Their texts stay where they are.
  void reorder(const std::vector<std::uint32_t> &order);

  QList<PackEntry> toList() const;

  using const_iterator = MadeItemIterator<PackEntries, PackEntry>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const PackEntries &a, const PackEntries &b);

private:
  // Where a text lies: its block's number in the upper half, its offset within it in the lower.
  using TextPlace = std::uint64_t;
  struct Record {
    TextPlace key;
    TextPlace value;
    std::uint32_t keySize;
    std::uint32_t valueSize;
    std::uint32_t section;
  };
  struct Section {
    TextPlace name;
    std::uint32_t size;
  };
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t room;
    size_t used;
  };
  struct Data {
    // Shared with copies; a block is written to only while no copy holds it.
    std::vector<std::shared_ptr<Block>> blocks;
    // A deque, so that growing never holds the old and the new records at once.
    std::deque<Record> records;
    std::vector<Section> sections;
  };

  const Record &record(qsizetype i) const { return data_->records[static_cast<size_t>(i)]; }
  QByteArrayView text(TextPlace place, std::uint32_t size) const {
    return {data_->blocks[place >> 32]->bytes.get() + (place & 0xFFFFFFFFu), qsizetype{size}};
  }
  TextPlace store(QByteArrayView utf8);
  static std::uint32_t SizeOf(QByteArrayView utf8);
  Data &own(); // the data, no longer shared with a copy

  std::shared_ptr<Data> data_;
};

} // namespace brenvik
