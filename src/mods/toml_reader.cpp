// The TOML reader: one pass over the text, building a tree whose tables remember how they came to
// be, so that a table defined twice or a key given twice is refused as the format requires.
#include "mods/toml_reader.h"

#include <QCborArray>
#include <QStringDecoder>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace brenvik {
namespace {

// The forms of a number token, told apart by walks rather than QRegularExpression, as jars are
// read on worker threads (platform/thread_own.h says why). The patterns they were first told
// apart by are kept in tests/support/regex_reference.cpp.
enum class NumberForm {
  Decimal,  // [+-]?(0|[1-9](_?\d)*)
  Prefixed, // 0x, 0o or 0b digits, "_" between two of them
  Float,    // a decimal, then perhaps \.\d(_?\d)*, then perhaps [eE][+-]?\d(_?\d)*
  Special,  // [+-]?(inf|nan)
  None,
};

// True when `token` begins as a date (\d{4}-\d{2}-\d{2}) or a time (\d{2}:) does.
bool LooksLikeDateOrTime(QStringView token) {
  const auto digitsAt = [&token](qsizetype at, qsizetype count) {
    for (qsizetype i = at; i < at + count; ++i)
      if (i >= token.size() || token[i] < u'0' || token[i] > u'9')
        return false;
    return true;
  };
  const auto at = [&token](qsizetype i, char16_t c) { return i < token.size() && token[i] == c; };
  return (digitsAt(0, 4) && at(4, u'-') && digitsAt(5, 2) && at(7, u'-') && digitsAt(8, 2)) ||
         (digitsAt(0, 2) && at(2, u':'));
}

NumberForm FormOf(QStringView token) {
  qsizetype i = 0;
  const qsizetype size = token.size();
  // Where the patterns' "$" holds: the end, or before a line break that ends the token.
  const auto atEnd = [&](qsizetype at) {
    return at == size || (at == size - 1 && token[at] == u'\n');
  };
  const auto is = [&](qsizetype at, std::u16string_view set) {
    return at < size && set.find(token[at].unicode()) != std::u16string_view::npos;
  };
  // One digit of `set`, then more, each perhaps after one "_"; false when no digit is there.
  const auto digits = [&](std::u16string_view set) {
    if (!is(i, set))
      return false;
    ++i;
    for (;;) {
      if (is(i, set))
        ++i;
      else if (is(i, u"_") && is(i + 1, set))
        i += 2;
      else
        return true;
    }
  };
  constexpr std::u16string_view kDecimal = u"0123456789";
  if (is(0, u"0") && is(1, u"xob")) {
    i = 2;
    const std::u16string_view set = token[1] == u'x'   ? u"0123456789ABCDEFabcdef"
                                    : token[1] == u'o' ? u"01234567"
                                                       : u"01";
    if (digits(set) && atEnd(i))
      return NumberForm::Prefixed;
  }
  i = is(0, u"+-") ? 1 : 0;
  if (token.sliced(i).startsWith(u"inf") || token.sliced(i).startsWith(u"nan"))
    return atEnd(i + 3) ? NumberForm::Special : NumberForm::None;
  if (is(i, u"0"))
    ++i;
  else if (!is(i, u"123456789") || !digits(kDecimal))
    return NumberForm::None;
  if (atEnd(i))
    return NumberForm::Decimal;
  if (is(i, u".")) {
    ++i;
    if (!digits(kDecimal))
      return NumberForm::None;
  }
  if (is(i, u"eE")) {
    ++i;
    if (is(i, u"+-"))
      ++i;
    if (!digits(kDecimal))
      return NumberForm::None;
  }
  return atEnd(i) ? NumberForm::Float : NumberForm::None;
}

struct Node {
  enum Kind { Table, Array, String, Integer, Float, Boolean };
  Kind kind = Table;
  QString text;
  qint64 integer = 0;
  double number = 0;
  bool boolean = false;
  std::vector<std::pair<QString, std::unique_ptr<Node>>> members; // a table's, in order
  std::vector<std::unique_ptr<Node>> items;                       // an array's
  bool headerDefined = false;                                     // a [header] named it
  bool dottedDefined = false; // a dotted key made it: no header may open it again
  bool frozen = false;        // an inline table or an array value: complete as written
  bool tableArray = false;    // made by [[header]]: each header adds a table

  Node *member(const QString &key) const {
    for (const auto &[name, node] : members)
      if (name == key)
        return node.get();
    return nullptr;
  }
  Node *add(const QString &key, std::unique_ptr<Node> node) {
    members.emplace_back(key, std::move(node));
    return members.back().second.get();
  }
};

std::unique_ptr<Node> NewTable() { return std::make_unique<Node>(); }

// What is wrong, without the line: the parser knows it where the failure is caught.
struct Failure {
  ErrorKind kind;
  QStringList detail; // the kind's items after the line
};

class Parser {
public:
  explicit Parser(QString text) : s_(std::move(text)) {}

  Node parse() {
    Node root;
    Node *current = &root;
    while (!atEnd()) {
      skipBlanks();
      if (atEnd())
        break;
      const QChar c = s_[pos_];
      if (c == u'#' || c == u'\n' || c == u'\r') {
        endLine();
        continue;
      }
      if (c == u'[')
        current = header(root);
      else
        keyValue(*current);
      endLine();
    }
    return root;
  }

  int line() const {
    int n = 1;
    for (qsizetype i = 0; i < pos_ && i < s_.size(); ++i)
      n += s_[i] == u'\n';
    return n;
  }

private:
  [[noreturn]] void fail(ErrorKind kind) const { throw Failure{kind, {}}; }
  [[noreturn]] void fail(ErrorKind kind, const QString &detail) const {
    throw Failure{kind, {detail}};
  }

  bool atEnd() const { return pos_ >= s_.size(); }
  QChar peek(qsizetype ahead = 0) const {
    return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : QChar();
  }
  bool lookingAt(QStringView word) const { return QStringView(s_).mid(pos_).startsWith(word); }

  void skipBlanks() {
    while (!atEnd() && (peek() == u' ' || peek() == u'\t'))
      ++pos_;
  }

  void skipComment() {
    if (peek() != u'#')
      return;
    while (!atEnd() && peek() != u'\n') {
      const char16_t c = peek().unicode();
      if ((c < 0x20 && c != u'\t' && !(c == u'\r' && peek(1) == u'\n')) || c == 0x7f)
        fail(ErrorKind::TomlControlInComment);
      ++pos_;
    }
  }

  // A line break (LF or CR LF); false elsewhere.
  bool newline() {
    if (peek() == u'\n') {
      ++pos_;
      return true;
    }
    if (peek() == u'\r' && peek(1) == u'\n') {
      pos_ += 2;
      return true;
    }
    return false;
  }

  // What may follow an entry or a header: blanks, a comment, then the end of the line.
  void endLine() {
    skipBlanks();
    skipComment();
    if (!atEnd() && !newline())
      fail(ErrorKind::TomlTextAfterValue);
  }

  // Blanks, comments and line breaks, as arrays allow between their values.
  void skipBlankLines() {
    for (;;) {
      skipBlanks();
      skipComment();
      if (!newline())
        return;
    }
  }

  static bool IsBare(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
  }

  QString simpleKey() {
    if (peek() == u'"' || peek() == u'\'') {
      if (lookingAt(u"\"\"\"") || lookingAt(u"'''"))
        fail(ErrorKind::TomlMultiLineKey);
      return peek() == u'"' ? basicString() : literalString();
    }
    const qsizetype start = pos_;
    while (!atEnd() && IsBare(peek()))
      ++pos_;
    if (pos_ == start)
      fail(ErrorKind::TomlKeyExpected);
    return s_.mid(start, pos_ - start);
  }

  QStringList dottedKey() {
    QStringList parts;
    for (;;) {
      skipBlanks();
      if (parts.size() == kMaxDepth)
        fail(ErrorKind::TomlKeyTooLong, QString::number(kMaxDepth));
      parts.append(simpleKey());
      skipBlanks();
      if (peek() != u'.')
        return parts;
      ++pos_;
    }
  }

  // The table that a header opens, made as it requires.
  Node *header(Node &root) {
    const bool arrayHeader = lookingAt(u"[[");
    pos_ += arrayHeader ? 2 : 1;
    const QStringList path = dottedKey();
    if (arrayHeader ? !lookingAt(u"]]") : peek() != u']')
      fail(ErrorKind::TomlHeaderNotClosed);
    pos_ += arrayHeader ? 2 : 1;
    Node *table = &root;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
      table = descend(*table, path[i]);
    const QString &last = path.last();
    Node *existing = table->member(last);
    if (arrayHeader) {
      if (!existing) {
        auto array = std::make_unique<Node>();
        array->kind = Node::Array;
        array->tableArray = true;
        existing = table->add(last, std::move(array));
      } else if (existing->kind != Node::Array || !existing->tableArray) {
        fail(ErrorKind::TomlNotTableArray, last);
      }
      existing->items.push_back(NewTable());
      return existing->items.back().get();
    }
    if (!existing)
      existing = table->add(last, NewTable());
    else if (existing->kind != Node::Table || existing->headerDefined || existing->dottedDefined ||
             existing->frozen)
      fail(ErrorKind::TomlTableTwice, last);
    existing->headerDefined = true;
    return existing;
  }

  // The table below `table` named `key` on a header's path: made when missing, the last table
  // of an array of tables.
  Node *descend(Node &table, const QString &key) {
    Node *next = table.member(key);
    if (!next)
      return table.add(key, NewTable());
    if (next->kind == Node::Array && next->tableArray)
      return next->items.back().get();
    if (next->kind != Node::Table || next->frozen)
      fail(ErrorKind::TomlNotTable, key);
    return next;
  }

  void keyValue(Node &table) {
    const QStringList path = dottedKey();
    if (peek() != u'=')
      fail(ErrorKind::TomlEqualsExpected);
    ++pos_;
    skipBlanks();
    Node *into = &table;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
      Node *next = into->member(path[i]);
      if (!next) {
        next = into->add(path[i], NewTable());
        next->dottedDefined = true;
      } else if (next->kind != Node::Table || next->frozen || next->headerDefined) {
        fail(ErrorKind::TomlCannotExtend, path[i]);
      }
      into = next;
    }
    if (into->member(path.last()))
      fail(ErrorKind::TomlKeyTwice, path.last());
    into->add(path.last(), value());
  }

  // Metadata nests a few levels. A deeper nest (arrays, inline tables, dotted keys) is refused
  // before it can exhaust the stack, here or where the tree is walked and freed.
  static constexpr int kMaxDepth = 64;

  std::unique_ptr<Node> value() {
    struct Deeper {
      int &depth;
      ~Deeper() { --depth; }
    } deeper{++depth_};
    if (depth_ > kMaxDepth)
      fail(ErrorKind::TomlNestedTooDeep, QString::number(kMaxDepth));
    auto node = std::make_unique<Node>();
    const QChar c = peek();
    if (c == u'"' || c == u'\'') {
      node->kind = Node::String;
      if (lookingAt(u"\"\"\"") || lookingAt(u"'''"))
        node->text = multiLineString();
      else
        node->text = c == u'"' ? basicString() : literalString();
    } else if (c == u'[') {
      array(*node);
    } else if (c == u'{') {
      inlineTable(*node);
    } else if (lookingAt(u"true") && !IsBare(peek(4))) {
      node->kind = Node::Boolean;
      node->boolean = true;
      pos_ += 4;
    } else if (lookingAt(u"false") && !IsBare(peek(5))) {
      node->kind = Node::Boolean;
      pos_ += 5;
    } else {
      number(*node);
    }
    return node;
  }

  void array(Node &node) {
    node.kind = Node::Array;
    node.frozen = true;
    ++pos_;
    for (;;) {
      skipBlankLines();
      if (peek() == u']')
        break;
      node.items.push_back(value());
      skipBlankLines();
      if (peek() == u',') {
        ++pos_;
        continue;
      }
      if (peek() != u']')
        fail(ErrorKind::TomlArrayPunctuation);
      break;
    }
    ++pos_;
  }

  void inlineTable(Node &node) {
    node.frozen = true;
    ++pos_;
    skipBlanks();
    if (peek() == u'}') {
      ++pos_;
      return;
    }
    for (;;) {
      keyValue(node);
      skipBlanks();
      if (peek() == u'}')
        break;
      if (peek() != u',')
        fail(ErrorKind::TomlInlineTablePunctuation);
      ++pos_;
    }
    ++pos_;
    // Dotted keys inside made tables that are as complete as the inline table itself.
    Freeze(node);
  }

  static void Freeze(Node &node) {
    node.frozen = true;
    for (auto &[name, member] : node.members)
      if (member->kind == Node::Table)
        Freeze(*member);
  }

  static bool IsControl(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0x7f; }

  QString basicString() {
    ++pos_;
    QString out;
    for (;;) {
      if (atEnd() || peek() == u'\n' || peek() == u'\r')
        fail(ErrorKind::TomlStringNotClosed);
      const QChar c = s_[pos_++];
      if (c == u'"')
        return out;
      if (IsControl(c.unicode()))
        fail(ErrorKind::TomlControlInString);
      if (c == u'\\')
        escape(out);
      else
        out += c;
    }
  }

  QString literalString() {
    ++pos_;
    const qsizetype start = pos_;
    for (;;) {
      if (atEnd() || peek() == u'\n' || peek() == u'\r')
        fail(ErrorKind::TomlStringNotClosed);
      if (IsControl(peek().unicode()))
        fail(ErrorKind::TomlControlInString);
      if (peek() == u'\'')
        break;
      ++pos_;
    }
    return s_.mid(start, pos_++ - start);
  }

  QString multiLineString() {
    const QChar quote = peek();
    const bool basic = quote == u'"';
    pos_ += 3;
    newline(); // a line break right after the opening quotes is not part of the text
    QString out;
    for (;;) {
      if (atEnd())
        fail(ErrorKind::TomlMultiLineNotClosed);
      if (peek() == quote && peek(1) == quote && peek(2) == quote) {
        // Up to two more quotes at the end belong to the text.
        qsizetype run = 3;
        while (run < 5 && peek(run) == quote)
          ++run;
        out += QString(run - 3, quote);
        pos_ += run;
        return out;
      }
      if (peek() == u'\r' && peek(1) == u'\n') {
        out += u'\n';
        pos_ += 2;
        continue;
      }
      const QChar c = s_[pos_++];
      if (c != u'\n' && IsControl(c.unicode()))
        fail(ErrorKind::TomlControlInString);
      if (basic && c == u'\\') {
        if (lineEndingBackslash())
          continue;
        escape(out);
      } else {
        out += c;
      }
    }
  }

  // After a backslash in a multi-line basic string: when only blanks follow it on its line, the
  // line break and the blanks and line breaks after it are dropped.
  bool lineEndingBackslash() {
    qsizetype i = pos_;
    while (i < s_.size() && (s_[i] == u' ' || s_[i] == u'\t'))
      ++i;
    if (i >= s_.size() ||
        (s_[i] != u'\n' && !(s_[i] == u'\r' && i + 1 < s_.size() && s_[i + 1] == u'\n')))
      return false;
    pos_ = i;
    for (;;) {
      if (peek() == u' ' || peek() == u'\t')
        ++pos_;
      else if (!newline())
        return true;
    }
  }

  void escape(QString &out) {
    if (atEnd())
      fail(ErrorKind::TomlStringNotClosed);
    const QChar c = s_[pos_++];
    static constexpr char16_t kShort[][2] = {{u'b', u'\b'}, {u't', u'\t'}, {u'n', u'\n'},
                                             {u'f', u'\f'}, {u'r', u'\r'}, {u'"', u'"'},
                                             {u'\\', u'\\'}};
    for (const auto &[name, meant] : kShort) {
      if (c == name) {
        out += QChar(meant);
        return;
      }
    }
    if (c != u'u' && c != u'U')
      fail(ErrorKind::TomlUnknownEscape, QString(c));
    const qsizetype digits = c == u'u' ? 4 : 8;
    bool ok = false;
    const QString hex = s_.mid(pos_, digits);
    const uint code = hex.size() == digits ? hex.toUInt(&ok, 16) : 0;
    for (const QChar d : hex)
      ok = ok && d.isLetterOrNumber() && d.unicode() < 0x80;
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      fail(ErrorKind::TomlBadUnicodeEscape, QString(c));
    pos_ += digits;
    const char32_t scalar = code;
    out += QString::fromUcs4(&scalar, 1);
  }

  void number(Node &node) {
    const qsizetype start = pos_;
    while (!atEnd() && (IsBare(peek()) || peek() == u'+' || peek() == u'.' || peek() == u':'))
      ++pos_;
    const QString token = s_.mid(start, pos_ - start);
    if (LooksLikeDateOrTime(token))
      fail(ErrorKind::TomlDateTime);
    const NumberForm form = FormOf(token);
    QString plain = token;
    plain.remove(u'_');
    bool ok = false;
    if (form == NumberForm::Decimal) {
      node.kind = Node::Integer;
      node.integer = plain.toLongLong(&ok, 10);
    } else if (form == NumberForm::Prefixed) {
      node.kind = Node::Integer;
      const int base = plain[1] == u'x' ? 16 : plain[1] == u'o' ? 8 : 2;
      node.integer = plain.mid(2).toLongLong(&ok, base);
    } else if (form == NumberForm::Float) {
      node.kind = Node::Float;
      node.number = plain.toDouble(&ok);
    } else if (form == NumberForm::Special) {
      node.kind = Node::Float;
      const bool negative = token.startsWith(u'-');
      node.number = token.endsWith(u"inf") ? std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::quiet_NaN();
      if (negative)
        node.number = -node.number;
      ok = true;
    } else {
      if (token.isEmpty())
        fail(ErrorKind::TomlValueExpected);
      fail(ErrorKind::TomlNotAValue, token);
    }
    if (!ok)
      fail(ErrorKind::TomlNumberOutOfRange, token);
  }

  QString s_;
  qsizetype pos_ = 0;
  int depth_ = 0; // of the value being read
};

QCborValue ToCbor(const Node &node) {
  switch (node.kind) {
  case Node::String:
    return node.text;
  case Node::Integer:
    return node.integer;
  case Node::Float:
    return node.number;
  case Node::Boolean:
    return node.boolean;
  case Node::Array: {
    QCborArray array;
    for (const auto &item : node.items)
      array.append(ToCbor(*item));
    return array;
  }
  case Node::Table:
    break;
  }
  QCborMap map;
  for (const auto &[name, member] : node.members)
    map.insert(name, ToCbor(*member));
  return map;
}

} // namespace

std::optional<QCborMap> ReadToml(QByteArrayView text, ErrorCase *error) {
  if (text.startsWith("\xEF\xBB\xBF"))
    text = text.sliced(3);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString decoded = decoder.decode(text);
  if (decoder.hasError()) {
    *error = {ErrorKind::TomlNotUtf8, {QStringLiteral("1")}};
    return std::nullopt;
  }
  Parser parser(std::move(decoded));
  try {
    const Node root = parser.parse();
    return ToCbor(root).toMap();
  } catch (const Failure &failure) {
    *error = {failure.kind, QStringList{QString::number(parser.line())} + failure.detail};
    return std::nullopt;
  }
}

} // namespace brenvik
