// Parsing of the class-file structure: the constant pool, fields, methods and the attributes
// that name constants, every read checked against the end of the data.
#include "classfile/class_file.h"
#include "platform/thread_own.h"

#include <string_view>
#include <utility>
#include <vector>

namespace brenvik {
namespace {

enum Tag : std::uint8_t {
  kUtf8 = 1,
  kInteger = 3,
  kFloat = 4,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
  kFieldref = 9,
  kMethodref = 10,
  kInterfaceMethodref = 11,
  kNameAndType = 12,
  kMethodHandle = 15,
  kMethodType = 16,
  kDynamic = 17,
  kInvokeDynamic = 18,
  kModule = 19,
  kPackage = 20,
};

// Thrown inside the parser only; the public functions turn it into "no class file".
struct Malformed {};

class Reader {
public:
  explicit Reader(QByteArrayView bytes)
      : data_(reinterpret_cast<const unsigned char *>(bytes.data())),
        end_(static_cast<size_t>(bytes.size())) {}

  size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == end_; }
  std::uint8_t u1() {
    need(1);
    return data_[pos_++];
  }
  std::uint16_t u2() {
    need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::uint32_t u4() {
    const std::uint32_t high = u2();
    return high << 16 | u2();
  }
  void skip(size_t n) {
    need(n);
    pos_ += n;
  }
  // A reader over the next n bytes, which this one skips.
  Reader sub(size_t n) {
    need(n);
    Reader inner(*this);
    inner.end_ = pos_ + n;
    pos_ += n;
    return inner;
  }

private:
  void need(size_t n) const {
    if (n > end_ - pos_)
      throw Malformed{};
  }
  const unsigned char *data_;
  size_t pos_ = 0;
  size_t end_;
};

// The attributes whose contents name constants, told apart once per name constant.
enum class AttributeKind : std::uint8_t {
  NotYetKnown,
  Other, // no names of its own: skipped as a whole
  Code,
  NamedByIndex, // Signature, SourceFile: one name
  LocalVariables,
  MethodParameters,
  InnerClasses,
  Annotations,
  ParameterAnnotations,
  TypeAnnotations,
  AnnotationDefault,
  Record,
  Module,
};

AttributeKind KindOfAttribute(QByteArrayView name) {
  static constexpr std::pair<std::string_view, AttributeKind> kKinds[] = {
      {"Code", AttributeKind::Code},
      {"Signature", AttributeKind::NamedByIndex},
      {"SourceFile", AttributeKind::NamedByIndex},
      {"LocalVariableTable", AttributeKind::LocalVariables},
      {"LocalVariableTypeTable", AttributeKind::LocalVariables},
      {"MethodParameters", AttributeKind::MethodParameters},
      {"InnerClasses", AttributeKind::InnerClasses},
      {"RuntimeVisibleAnnotations", AttributeKind::Annotations},
      {"RuntimeInvisibleAnnotations", AttributeKind::Annotations},
      {"RuntimeVisibleParameterAnnotations", AttributeKind::ParameterAnnotations},
      {"RuntimeInvisibleParameterAnnotations", AttributeKind::ParameterAnnotations},
      {"RuntimeVisibleTypeAnnotations", AttributeKind::TypeAnnotations},
      {"RuntimeInvisibleTypeAnnotations", AttributeKind::TypeAnnotations},
      {"AnnotationDefault", AttributeKind::AnnotationDefault},
      {"Record", AttributeKind::Record},
      {"Module", AttributeKind::Module},
  };
  for (const auto &[known, kind] : kKinds)
    if (name == QByteArrayView(known.data(), static_cast<qsizetype>(known.size())))
      return kind;
  return AttributeKind::Other;
}

// What the parser keeps of one constant-pool index.
struct Slot {
  std::uint8_t tag = 0;                                 // 0 for index 0 and the slot after a long
  AttributeKind attribute = AttributeKind::NotYetKnown; // of a Utf8 used as an attribute name
  std::uint16_t first = 0;  // first operand (a MethodHandle's reference kind, else an index)
  std::uint16_t second = 0; // second operand, where there is one
  std::uint16_t utf8At = 0; // of a Utf8: its position in ClassFileConstants::utf8
};

struct Pool {
  std::vector<Slot> table; // by index
  ClassFileConstants *out = nullptr;
  QByteArrayView bytes; // the whole file
  int depth = 0;        // of nested attributes and annotation values, which a crafted file could
                        // nest until the stack overflows

  std::uint8_t tagOf(std::uint32_t index) const {
    if (index == 0 || index >= table.size() || table[index].tag == 0)
      throw Malformed{};
    return table[index].tag;
  }
  void expect(std::uint32_t index, std::uint8_t tag) const {
    if (tagOf(index) != tag)
      throw Malformed{};
  }
  // A Utf8 index used as a name or value: it must be one, and it is shared from now on.
  void name(std::uint32_t index) {
    expect(index, kUtf8);
    out->utf8[table[index].utf8At].shared = true;
  }
  void nameOrNone(std::uint32_t index) {
    if (index != 0)
      name(index);
  }
  void classOrNone(std::uint32_t index) const {
    if (index != 0)
      expect(index, kClass);
  }
};

void ReadPool(Reader &in, Pool &pool) {
  const std::uint16_t count = in.u2();
  if (count == 0)
    throw Malformed{};
  pool.table.assign(count, Slot{});
  pool.out->utf8.reserve(count - 1); // at most one text a slot
  for (std::uint32_t i = 1; i < count; ++i) {
    Slot &slot = pool.table[i];
    const std::uint8_t tag = in.u1();
    slot.tag = tag;
    switch (tag) {
    case kUtf8: {
      const std::uint16_t length = in.u2();
      const size_t at = in.pos();
      in.skip(length);
      slot.utf8At = static_cast<std::uint16_t>(pool.out->utf8.size());
      pool.out->utf8.push_back({static_cast<std::uint16_t>(i), static_cast<qsizetype>(at), length,
                                QString(), false, false});
      break;
    }
    case kInteger:
    case kFloat:
      in.skip(4);
      break;
    case kLong:
    case kDouble:
      in.skip(8);
      if (++i >= count) // takes two slots; the second is unusable
        throw Malformed{};
      break;
    case kClass:
    case kString:
    case kMethodType:
    case kModule:
    case kPackage:
      slot.first = in.u2();
      break;
    case kFieldref:
    case kMethodref:
    case kInterfaceMethodref:
    case kNameAndType:
    case kDynamic:
    case kInvokeDynamic:
      slot.first = in.u2();
      slot.second = in.u2();
      break;
    case kMethodHandle:
      slot.first = in.u1(); // the reference kind
      slot.second = in.u2();
      break;
    default:
      throw Malformed{};
    }
  }
  // References are checked once all entries are known: they may point forward.
  for (std::uint32_t i = 1; i < count; ++i) {
    const std::uint32_t a = pool.table[i].first;
    const std::uint32_t b = pool.table[i].second;
    switch (pool.table[i].tag) {
    case kString:
      pool.expect(a, kUtf8);
      pool.out->utf8[pool.table[a].utf8At].literal = true;
      break;
    case kClass:
    case kMethodType:
    case kModule:
    case kPackage:
      pool.name(a);
      break;
    case kNameAndType:
      pool.name(a);
      pool.name(b);
      break;
    case kFieldref:
    case kMethodref:
    case kInterfaceMethodref:
      pool.expect(a, kClass);
      pool.expect(b, kNameAndType);
      break;
    case kDynamic:
    case kInvokeDynamic:
      pool.expect(b, kNameAndType); // a is an index into BootstrapMethods
      break;
    case kMethodHandle: {
      const std::uint8_t target = pool.tagOf(b);
      const bool ok = (a >= 1 && a <= 4 && target == kFieldref) ||
                      (a >= 5 && a <= 9 && (target == kMethodref || target == kInterfaceMethodref));
      if (!ok)
        throw Malformed{};
      break;
    }
    default:
      break;
    }
  }
}

void ReadAttributes(Reader &in, Pool &pool);

void ReadAnnotation(Reader &in, Pool &pool);

// Counts one level of nesting for its lifetime; too deep a structure is malformed.
struct Nested {
  explicit Nested(Pool &pool) : pool_(pool) {
    if (++pool_.depth > kMaxDepth)
      throw Malformed{};
  }
  ~Nested() { --pool_.depth; }
  Nested(const Nested &) = delete;
  Nested &operator=(const Nested &) = delete;
  static constexpr int kMaxDepth = 64;

private:
  Pool &pool_;
};

void ReadElementValue(Reader &in, Pool &pool) {
  const Nested level(pool);
  const std::uint8_t tag = in.u1();
  switch (tag) {
  case 'B':
  case 'C':
  case 'D':
  case 'F':
  case 'I':
  case 'J':
  case 'S':
  case 'Z':
    pool.tagOf(in.u2());
    break;
  case 's':
    pool.name(in.u2()); // an annotation's string is the Utf8 itself, not a String constant
    break;
  case 'e':
    pool.name(in.u2());
    pool.name(in.u2());
    break;
  case 'c':
    pool.name(in.u2());
    break;
  case '@':
    ReadAnnotation(in, pool);
    break;
  case '[':
    for (std::uint16_t n = in.u2(); n > 0; --n)
      ReadElementValue(in, pool);
    break;
  default:
    throw Malformed{};
  }
}

void ReadAnnotation(Reader &in, Pool &pool) {
  pool.name(in.u2()); // the type's descriptor
  for (std::uint16_t n = in.u2(); n > 0; --n) {
    pool.name(in.u2()); // the element's name
    ReadElementValue(in, pool);
  }
}

void ReadTypeAnnotation(Reader &in, Pool &pool) {
  const std::uint8_t target = in.u1();
  switch (target) {
  case 0x00:
  case 0x01:
  case 0x16:
    in.skip(1);
    break;
  case 0x10:
  case 0x17:
  case 0x42:
  case 0x43:
  case 0x44:
  case 0x45:
  case 0x46:
    in.skip(2);
    break;
  case 0x11:
  case 0x12:
    in.skip(2);
    break;
  case 0x13:
  case 0x14:
  case 0x15:
    break;
  case 0x40:
  case 0x41:
    in.skip(6 * static_cast<size_t>(in.u2()));
    break;
  case 0x47:
  case 0x48:
  case 0x49:
  case 0x4A:
  case 0x4B:
    in.skip(3);
    break;
  default:
    throw Malformed{};
  }
  in.skip(2 * static_cast<size_t>(in.u1())); // the type path
  ReadAnnotation(in, pool);
}

void ReadAttribute(Reader &in, Pool &pool) {
  const Nested level(pool);
  const std::uint16_t nameIndex = in.u2();
  pool.name(nameIndex);
  Reader body = in.sub(in.u4());
  // A class names the same few attributes many times over (Code, LineNumberTable, …): each name
  // is told apart once.
  AttributeKind &kind = pool.table[nameIndex].attribute;
  if (kind == AttributeKind::NotYetKnown) {
    const Utf8Constant &name = pool.out->utf8[pool.table[nameIndex].utf8At];
    kind = KindOfAttribute(pool.bytes.sliced(name.offset, name.length));
  }
  switch (kind) {
  case AttributeKind::Code: {
    body.skip(4); // max_stack, max_locals
    body.skip(body.u4());
    const std::uint16_t handlers = body.u2();
    for (std::uint16_t n = 0; n < handlers; ++n) {
      body.skip(6);
      pool.classOrNone(body.u2());
    }
    ReadAttributes(body, pool);
    break;
  }
  case AttributeKind::NamedByIndex:
    pool.name(body.u2());
    break;
  case AttributeKind::LocalVariables:
    for (std::uint16_t n = body.u2(); n > 0; --n) {
      body.skip(4);
      pool.name(body.u2());
      pool.name(body.u2());
      body.skip(2);
    }
    break;
  case AttributeKind::MethodParameters:
    for (std::uint8_t n = body.u1(); n > 0; --n) {
      pool.nameOrNone(body.u2());
      body.skip(2);
    }
    break;
  case AttributeKind::InnerClasses:
    for (std::uint16_t n = body.u2(); n > 0; --n) {
      pool.expect(body.u2(), kClass);
      pool.classOrNone(body.u2());
      pool.nameOrNone(body.u2());
      body.skip(2);
    }
    break;
  case AttributeKind::Annotations:
    for (std::uint16_t n = body.u2(); n > 0; --n)
      ReadAnnotation(body, pool);
    break;
  case AttributeKind::ParameterAnnotations:
    for (std::uint8_t p = body.u1(); p > 0; --p)
      for (std::uint16_t n = body.u2(); n > 0; --n)
        ReadAnnotation(body, pool);
    break;
  case AttributeKind::TypeAnnotations:
    for (std::uint16_t n = body.u2(); n > 0; --n)
      ReadTypeAnnotation(body, pool);
    break;
  case AttributeKind::AnnotationDefault:
    ReadElementValue(body, pool);
    break;
  case AttributeKind::Record:
    for (std::uint16_t n = body.u2(); n > 0; --n) {
      pool.name(body.u2());
      pool.name(body.u2());
      ReadAttributes(body, pool);
    }
    break;
  case AttributeKind::Module:
    body.skip(4); // name (a Module constant), flags
    pool.nameOrNone(body.u2());
    for (std::uint16_t n = body.u2(); n > 0; --n) { // requires
      pool.expect(body.u2(), kModule);
      body.skip(2);
      pool.nameOrNone(body.u2());
    }
    for (int table = 0; table < 2; ++table) // exports, opens
      for (std::uint16_t n = body.u2(); n > 0; --n) {
        pool.expect(body.u2(), kPackage);
        body.skip(2);
        for (std::uint16_t to = body.u2(); to > 0; --to)
          pool.expect(body.u2(), kModule);
      }
    for (std::uint16_t n = body.u2(); n > 0; --n) // uses
      pool.expect(body.u2(), kClass);
    for (std::uint16_t n = body.u2(); n > 0; --n) { // provides
      pool.expect(body.u2(), kClass);
      for (std::uint16_t with = body.u2(); with > 0; --with)
        pool.expect(body.u2(), kClass);
    }
    break;
  case AttributeKind::Other:
  case AttributeKind::NotYetKnown:
    return; // no names of its own; its bytes are skipped as a whole
  }
  if (!body.atEnd())
    throw Malformed{};
}

void ReadAttributes(Reader &in, Pool &pool) {
  for (std::uint16_t n = in.u2(); n > 0; --n)
    ReadAttribute(in, pool);
}

void ReadMembers(Reader &in, Pool &pool) {
  for (std::uint16_t n = in.u2(); n > 0; --n) {
    in.skip(2); // access flags
    pool.name(in.u2());
    pool.name(in.u2());
    ReadAttributes(in, pool);
  }
}

} // namespace

QString DecodeModifiedUtf8(QByteArrayView bytes) {
  bool plain = true; // 01..7F only, as nearly every name and most texts are
  for (char c : bytes)
    plain = plain && c > 0;
  if (plain)
    return QString::fromLatin1(bytes);
  QString out;
  out.reserve(bytes.size());
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  const qsizetype n = bytes.size();
  auto continuation = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b >= 0x01 && b < 0x80) {
      out += QChar(b);
      ++i;
    } else if ((b & 0xE0) == 0xC0 && continuation(i + 1)) {
      const char16_t c = static_cast<char16_t>((b & 0x1F) << 6 | (p[i + 1] & 0x3F));
      if (c >= 0x80 || (b == 0xC0 && p[i + 1] == 0x80)) {
        out += QChar(c);
      } else {
        out += QChar(QChar::ReplacementCharacter);
        out += QChar(QChar::ReplacementCharacter);
      }
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      const char16_t c =
          static_cast<char16_t>((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
      if (c >= 0x800) {
        out += QChar(c);
      } else {
        for (int k = 0; k < 3; ++k)
          out += QChar(QChar::ReplacementCharacter);
      }
      i += 3;
    } else {
      out += QChar(QChar::ReplacementCharacter);
      ++i;
    }
  }
  return out;
}

std::optional<ClassFileConstants> ReadClassFileConstants(QByteArrayView bytes, bool withTexts) {
  ClassFileConstants result;
  // The pool's tables are made once a thread and reused: a build's classes are read by the
  // thousand, each with tables of a few hundred slots.
  Pool &pool = ThreadOwn<Pool, Pool>();
  pool.depth = 0;
  pool.out = &result;
  pool.bytes = bytes;
  try {
    Reader in(bytes);
    if (in.u4() != 0xCAFEBABE)
      return std::nullopt;
    in.skip(2); // minor version
    result.majorVersion = in.u2();
    ReadPool(in, pool);
    in.skip(2); // access flags
    pool.expect(in.u2(), kClass);
    pool.classOrNone(in.u2());
    for (std::uint16_t n = in.u2(); n > 0; --n)
      pool.expect(in.u2(), kClass);
    ReadMembers(in, pool); // fields
    ReadMembers(in, pool); // methods
    ReadAttributes(in, pool);
    if (!in.atEnd())
      return std::nullopt;
  } catch (const Malformed &) {
    return std::nullopt;
  }
  if (withTexts)
    for (Utf8Constant &constant : result.utf8)
      constant.text = DecodeModifiedUtf8(bytes.sliced(constant.offset, constant.length));
  return result;
}

} // namespace brenvik
