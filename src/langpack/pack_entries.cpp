// The compact store of a pack's entries: texts in blocks that are filled and never moved.
#include "langpack/pack_entries.h"

#include "platform/error.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstring>

namespace brenvik {
namespace {

// Large enough that a block costs one allocation for thousands of texts; its unused end is
// never touched, so it takes no memory.
constexpr size_t kBlockSize = size_t{4} << 20;

} // namespace

// Gives data_ a Data of its own at once, so the other methods can use it without testing for null.
PackEntries::PackEntries() : data_(std::make_shared<Data>()) {}

PackEntries::PackEntries(const QList<PackEntry> &entries) : PackEntries() {
  for (const PackEntry &entry : entries)
    append(entry);
}

PackEntries::PackEntries(std::initializer_list<PackEntry> entries) : PackEntries() {
  for (const PackEntry &entry : entries)
    append(entry);
}

QString PackEntries::section(qsizetype i) const { return DecodeUtf8(sectionUtf8(i)); }
QString PackEntries::key(qsizetype i) const { return DecodeUtf8(keyUtf8(i)); }
QString PackEntries::value(qsizetype i) const { return DecodeUtf8(valueUtf8(i)); }

// Resizing to 0 instead of assigning new strings lets a caller that loops over entries reuse the
// memory both strings already hold.
void PackEntries::textsInto(qsizetype i, QString &key, QString &value) const {
  key.resize(0);
  value.resize(0);
  AppendUtf8(key, keyUtf8(i));
  AppendUtf8(value, valueUtf8(i));
}

QByteArrayView PackEntries::sectionName(qsizetype section) const {
  const Section &s = data_->sections[static_cast<size_t>(section)];
  return text(s.name, s.size);
}

// Records and sections keep sizes in 32 bits, so a longer text throws here instead of being cut
// short.
std::uint32_t PackEntries::SizeOf(QByteArrayView utf8) {
  if (static_cast<std::uint64_t>(utf8.size()) > 0xFFFFFFFFu)
    throw Error(ErrorKind::TextOver4GiB);
  return static_cast<std::uint32_t>(utf8.size());
}

// A place holds the block's number in its high 32 bits and the offset within it in the low 32:
// offset 100 in the third block is 2 << 32 | 100. The offset fits because a block is no larger
// than kBlockSize or its single oversized text.
PackEntries::TextPlace PackEntries::store(QByteArrayView utf8) {
  Data &data = own();
  const size_t size = SizeOf(utf8);
  // A last block that another store also holds is not filled further, since both would write into
  // the same free end.
  if (data.blocks.empty() || data.blocks.back().use_count() > 1 ||
      data.blocks.back()->room - data.blocks.back()->used < size) {
    const size_t room = std::max(kBlockSize, size);
    data.blocks.push_back(
        std::make_shared<Block>(Block{std::unique_ptr<char[]>(new char[room]), room, 0}));
  }
  Block &block = *data.blocks.back();
  const TextPlace place = (data.blocks.size() - 1) << 32 | block.used;
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size > 0)
    std::memcpy(block.bytes.get() + block.used, utf8.data(), size);
  block.used += size;
  return place;
}

qsizetype PackEntries::addSection(QByteArrayView utf8) {
  const std::uint32_t size = SizeOf(utf8);
  const TextPlace name = store(utf8);
  // Using data_ directly is right only after store(), whose own() has already detached it from
  // other copies.
  data_->sections.push_back({name, size});
  return sectionCount() - 1;
}

void PackEntries::append(qsizetype section, QByteArrayView keyUtf8, QByteArrayView valueUtf8) {
  const TextPlace key = store(keyUtf8);
  const TextPlace value = store(valueUtf8);
  data_->records.push_back(
      {key, value, SizeOf(keyUtf8), SizeOf(valueUtf8), static_cast<std::uint32_t>(section)});
}

void PackEntries::append(const PackEntry &entry) {
  const QByteArray section = entry.section.toUtf8();
  // Only the latest section is compared, so sections A, A, B, A get the numbers 0, 0, 1, 2.
  qsizetype number = sectionCount() - 1;
  if (number < 0 || sectionName(number) != QByteArrayView(section))
    number = addSection(section);
  append(number, entry.key.toUtf8(), entry.value.toUtf8());
}

// The old value's bytes stay in their block, unused by this record, because copies may still refer
// to them.
void PackEntries::setValue(qsizetype i, QByteArrayView utf8) {
  const TextPlace value = store(utf8);
  Record &r = data_->records[static_cast<size_t>(i)];
  r.value = value;
  r.valueSize = SizeOf(utf8);
}

// Lists old positions in their new order; one left out is dropped, so {2, 0} keeps two records.
// Texts don't move.
void PackEntries::reorder(const std::vector<std::uint32_t> &order) {
  Data &data = own();
  std::deque<Record> records;
  for (std::uint32_t from : order)
    records.push_back(data.records[from]);
  data.records = std::move(records);
}

PackEntries::Data &PackEntries::own() {
  if (data_.use_count() > 1) {
    data_ = std::make_shared<Data>(*data_); // the texts stay shared
  }
  return *data_;
}

// Takes over the blocks but no sections or records, so sections must be added before entries.
PackEntries PackEntries::sharingTexts() const {
  PackEntries empty;
  empty.data_->blocks = data_->blocks;
  return empty;
}

void PackEntries::appendEntryOf(const PackEntries &from, qsizetype i, qsizetype section) {
  Record r = from.record(i);
  r.section = static_cast<std::uint32_t>(section);
  // A place means the same text in both stores only if the same block has the same number in each.
  const auto shared = [&](TextPlace place) {
    const size_t block = place >> 32;
    return block < data_->blocks.size() && data_->blocks[block] == from.data_->blocks[block];
  };
  if (shared(r.key) && shared(r.value)) {
    own().records.push_back(r);
    return;
  }
  append(section, from.keyUtf8(i), from.valueUtf8(i));
}

QList<PackEntry> PackEntries::toList() const {
  QList<PackEntry> list;
  list.reserve(size());
  for (qsizetype i = 0; i < size(); ++i)
    list.append((*this)[i]);
  return list;
}

bool operator==(const PackEntries &a, const PackEntries &b) {
  if (a.size() != b.size())
    return false;
  // Section names are compared, not numbers, which may differ for equal content.
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a.sectionUtf8(i) != b.sectionUtf8(i) || a.keyUtf8(i) != b.keyUtf8(i) ||
        a.valueUtf8(i) != b.valueUtf8(i))
      return false;
  return true;
}

} // namespace brenvik
