// The Chinese wording of every kind of the core's errors, and which the main window keeps.
#include "gui/error_text.h"

namespace brenvik::text {

// Maps an error's kind to a Chinese template and, in ErrorText, chooses between that and the
// error's own message. The numbered markers stand for the error's arguments: the number, not the
// place in the sentence, says which argument goes where, so a template may name them in any order.
// ErrorText hands this function itself to WordError, which puts the wording and the error
// together. Changing the order or meaning of an error's arguments therefore means changing its
// template here as well.
QString ChineseWording(ErrorKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // kind added without a wording.
  switch (kind) {
  case ErrorKind::CannotOpen:
    return QStringLiteral("无法打开文件“%1”。%2");
  case ErrorKind::CannotWrite:
    // The second argument goes on a line of its own, under the path.
    return QStringLiteral("无法写入 %1\n%2");
  case ErrorKind::CannotMakeFolder:
    return QStringLiteral("无法创建文件夹 %1");
  case ErrorKind::StreamRead:
    return QStringLiteral("读取文件时出错");
  case ErrorKind::OutOfMemory:
    return QStringLiteral("内存不足");
  case ErrorKind::CannotReadJar:
    return QStringLiteral("无法读取“%1”：%2");
  case ErrorKind::CannotReadEntry:
    // The markers are out of order on purpose: Chinese names the container first. With the entry
    // as %1 and the jar as %2, entry "a.json" in "m.jar" reads “m.jar”中的“a.json”, and the reason
    // %3 follows.
    return QStringLiteral("无法读取“%2”中的“%1”：%3");
  case ErrorKind::MalformedLine:
    return QStringLiteral("文件“%1”格式有误，第%2行：%3");
  case ErrorKind::MalformedEntry:
    return QStringLiteral("文件“%1”格式有误，第%2个条目：%3");
  case ErrorKind::PoCannotHoldNul:
    // The section, %2, is put in front in brackets, ahead of the entry, %1.
    return QStringLiteral("[%2] 的条目“%1”含有字符 U+0000，PO 文件无法保存它");
  case ErrorKind::XliffCannotHoldCharacter:
    // "U+" is part of the template, so the second argument has to be the bare code, such as 0001.
    return QStringLiteral("区段“%1”含有字符 U+%2，XLIFF 的文件名中不能有它");
  case ErrorKind::UnknownExchangeType:
    return QStringLiteral("无法识别文件“%1”的类型：请使用 .json（ParaTranz）、.csv、.xlf 或 .xliff"
                          "（XLIFF 1.2）、.po（gettext）");
  case ErrorKind::TextOver4GiB:
    return QStringLiteral("语言包中有一条文本超过 4 GiB");
  case ErrorKind::AppearedMeanwhile:
    return QStringLiteral("%1：期间已被其他程序创建，保持原样");
  case ErrorKind::PackHoldsNoEntries:
    return QStringLiteral("%1：语言包中没有条目（这是语言包吗？）");
  case ErrorKind::UndecodedNotWritten:
    return QStringLiteral("%1：%2：有不是 %3 编码的字节（读作 U+FFFD）；未写入，否则语言包会在"
                          "那里保留 U+FFFD");
  case ErrorKind::MetadataPassedOver:
    // "!/" joins the jar and the path inside it, as in “m.jar!/a.toml”.
    return QStringLiteral("已跳过模组元数据“%1!/%2”：%3");
  case ErrorKind::NotZip:
    // From here on many wordings are bare reasons without a file name, fit to stand after the
    // colon of a wording such as the one for CannotReadJar.
    return QStringLiteral("不是 zip 压缩包");
  case ErrorKind::ZipInconsistent:
    return QStringLiteral("zip 压缩包内容前后不一致（文件可能已损坏）");
  case ErrorKind::ReadFailed:
    return QStringLiteral("读取出错：%1");
  case ErrorKind::MultiDiskZip:
    return QStringLiteral("不支持分卷 zip 压缩包");
  case ErrorKind::UnsafeEntryName:
    return QStringLiteral("条目名不能是绝对路径，也不能含有“..”");
  case ErrorKind::JarCannotOpen:
    return QStringLiteral("无法打开文件");
  case ErrorKind::ZlibDataError:
    return QStringLiteral("解压出错：压缩数据已损坏");
  case ErrorKind::ZlibOutOfMemory:
    return QStringLiteral("解压出错：内存不足");
  case ErrorKind::ZlibOther:
    return QStringLiteral("解压出错：%1");
  case ErrorKind::Bzip2OutOfMemory:
    return QStringLiteral("解压出错：内存不足");
  case ErrorKind::Bzip2DataInvalid:
    return QStringLiteral("解压出错：压缩数据无效");
  case ErrorKind::EntryOverLimit:
    // The actual size comes first and the limit second; swapped, the sentence would say the
    // opposite.
    return QStringLiteral("该条目解压后有 %1 字节，超过上限 %2 字节");
  case ErrorKind::EntryOverRatio:
    return QStringLiteral("该条目解压后会超过压缩大小的 %1 倍");
  case ErrorKind::EntryEncrypted:
    return QStringLiteral("该条目已加密，未提供密码");
  case ErrorKind::MethodNotSupported:
    return QStringLiteral("不支持该压缩方式");
  case ErrorKind::CrcMismatch:
    return QStringLiteral("校验和不符");
  case ErrorKind::EntryEndsEarly:
    return QStringLiteral("该条目不足其声明的 %1 字节便结束了");
  case ErrorKind::EntryInflatesPastSize:
    return QStringLiteral("该条目解压后超过其声明的 %1 字节");
  case ErrorKind::NestedTooDeep:
    return QStringLiteral("jar 嵌套超过 %1 层，不再读取");
  case ErrorKind::ParserMessage:
    // Passes the argument through as it is, so a parser's message keeps its own language.
    return QStringLiteral("%1");
  case ErrorKind::NotParaTranzArray:
    return QStringLiteral("不是 ParaTranz 所写的条目数组");
  case ErrorKind::NotAnObject:
    return QStringLiteral("不是对象");
  case ErrorKind::MemberMissing:
    return QStringLiteral("缺少“%1”");
  case ErrorKind::MemberNotText:
    return QStringLiteral("“%1”不是文本");
  case ErrorKind::KeyWithoutSection:
    return QStringLiteral("键“%1”不以区段和“:”开头");
  case ErrorKind::CsvQuoteInsideField:
    return QStringLiteral("不以引号开头的字段中有引号");
  case ErrorKind::CsvQuoteNeverClosed:
    return QStringLiteral("带引号的字段没有结束");
  case ErrorKind::CsvTextAfterQuote:
    return QStringLiteral("字段的结束引号后还有文字");
  case ErrorKind::CsvNoHeaderRow:
    return QStringLiteral("没有标题行");
  case ErrorKind::CsvHeaderLacksColumn:
    return QStringLiteral("标题行中没有“%1”列（需要 section、original 和 translation 三列）");
  case ErrorKind::CsvTooFewFields:
    // The fields found come first, then the columns of the header row.
    return QStringLiteral("只有 %1 个字段，而标题行有 %2 列");
  case ErrorKind::PoStringWithoutKeyword:
    return QStringLiteral("字符串前没有关键字");
  case ErrorKind::PoKeywordNotMsgstr:
    return QStringLiteral("此处应为 msgstr，却是 %1");
  case ErrorKind::PoPluralWithoutMsgid:
    return QStringLiteral("msgid_plural 前没有 msgid");
  case ErrorKind::PoMsgstrWithoutMsgid:
    return QStringLiteral("msgstr 前没有 msgid");
  case ErrorKind::PoSecondMsgstr:
    return QStringLiteral("同一个 msgid 有两个 msgstr");
  case ErrorKind::PoUnknownKeyword:
    return QStringLiteral("“%1”不是 PO 关键字");
  case ErrorKind::PoEndsBeforeMsgstr:
    // The line is that of the msgid left without its msgstr, not the line where the file ends.
    return QStringLiteral("文件在第%1行的 msgid 的 msgstr 之前就结束了");
  case ErrorKind::PoQuoteExpected:
    return QStringLiteral("此处应有带引号的字符串");
  case ErrorKind::PoStringNotClosed:
    return QStringLiteral("字符串在行尾没有结束");
  case ErrorKind::PoHexEscapeEmpty:
    // The doubled backslash is C++ escaping; the user sees \x.
    return QStringLiteral("\\x 后没有十六进制数字");
  case ErrorKind::PoUnknownEscape:
    // Shows one backslash followed by the argument: "q" gives \q.
    return QStringLiteral("未知的转义 \\%1");
  case ErrorKind::PoTextAfterQuote:
    return QStringLiteral("结束引号后还有文字");
  case ErrorKind::PoUnknownCharset:
    return QStringLiteral("未知的字符集“%1”");
  case ErrorKind::XliffWrongRoot:
    return QStringLiteral("不是 XLIFF 文档（根元素是 <%1>）");
  case ErrorKind::XliffFileWithoutOriginal:
    return QStringLiteral("<file> 缺少表示区段的 original 属性");
  case ErrorKind::XliffUnitOutsideFile:
    return QStringLiteral("<trans-unit> 不在 <file> 之内");
  case ErrorKind::XliffNoDocument:
    return QStringLiteral("没有 XLIFF 文档");
  case ErrorKind::XliffEncodingNotRead:
    return QStringLiteral("不读取“%1”编码（XLIFF 文件须为 UTF-8 或 UTF-16）");
  case ErrorKind::XliffUnitWithoutSource:
    return QStringLiteral("<trans-unit> 缺少 <source>");
  case ErrorKind::XliffUnknownPlaceholder:
    return QStringLiteral("占位符代表的字符“%1”无法识别");
  case ErrorKind::MetadataJsonError:
    // The message comes first and the offset second, unlike the TOML wordings below, which open
    // with the position.
    return QStringLiteral("%1（偏移量 %2 处）");
  case ErrorKind::MetadataNoModId:
    return QStringLiteral("没有写明模组 id");
  case ErrorKind::MetadataIdNotFileName:
    return QStringLiteral("模组 id“%1”不能用作文件名");
  case ErrorKind::TomlNotUtf8:
    // In the TOML wordings %1 is the line number, so a name, limit or other detail is %2.
    return QStringLiteral("第%1行：文本不是 UTF-8 编码");
  case ErrorKind::TomlControlInComment:
    return QStringLiteral("第%1行：注释中有控制字符");
  case ErrorKind::TomlTextAfterValue:
    return QStringLiteral("第%1行：值后面还有多余的文字");
  case ErrorKind::TomlMultiLineKey:
    return QStringLiteral("第%1行：键不能是多行字符串");
  case ErrorKind::TomlKeyExpected:
    return QStringLiteral("第%1行：此处应有键");
  case ErrorKind::TomlKeyTooLong:
    // The second argument is the limit on the key's parts, not the number found.
    return QStringLiteral("第%1行：键超过 %2 段");
  case ErrorKind::TomlHeaderNotClosed:
    return QStringLiteral("第%1行：表头缺少结束的方括号");
  case ErrorKind::TomlNotTableArray:
    return QStringLiteral("第%1行：“%2”不是表数组");
  case ErrorKind::TomlTableTwice:
    return QStringLiteral("第%1行：表“%2”定义了两次");
  case ErrorKind::TomlNotTable:
    return QStringLiteral("第%1行：“%2”不是表");
  case ErrorKind::TomlEqualsExpected:
    return QStringLiteral("第%1行：键后面应有“=”");
  case ErrorKind::TomlCannotExtend:
    return QStringLiteral("第%1行：“%2”不能再添加键");
  case ErrorKind::TomlKeyTwice:
    return QStringLiteral("第%1行：键“%2”出现了两次");
  case ErrorKind::TomlNestedTooDeep:
    return QStringLiteral("第%1行：值嵌套超过 %2 层");
  case ErrorKind::TomlArrayPunctuation:
    return QStringLiteral("第%1行：数组中此处应为“,”或“]”");
  case ErrorKind::TomlInlineTablePunctuation:
    return QStringLiteral("第%1行：内联表中此处应为“,”或“}”");
  case ErrorKind::TomlStringNotClosed:
    return QStringLiteral("第%1行：字符串缺少结束引号");
  case ErrorKind::TomlControlInString:
    return QStringLiteral("第%1行：字符串中有控制字符");
  case ErrorKind::TomlMultiLineNotClosed:
    return QStringLiteral("第%1行：多行字符串缺少结束引号");
  case ErrorKind::TomlUnknownEscape:
    // The backslash is in the template, so the argument is only what follows it.
    return QStringLiteral("第%1行：未知的转义 \\%2");
  case ErrorKind::TomlBadUnicodeEscape:
    return QStringLiteral("第%1行：\\%2 转义有误");
  case ErrorKind::TomlDateTime:
    return QStringLiteral("第%1行：不读取日期和时间");
  case ErrorKind::TomlValueExpected:
    return QStringLiteral("第%1行：此处应有值");
  case ErrorKind::TomlNotAValue:
    return QStringLiteral("第%1行：“%2”不是有效的值");
  case ErrorKind::TomlNumberOutOfRange:
    return QStringLiteral("第%1行：数字 %2 超出范围");
  }
  // Reached only by a value that matches no case; it yields a null QString and keeps the function
  // from ending without a return.
  return {};
}

namespace {

// The failures whose English wording the main window shows as it always has.
bool IsGiven(ErrorKind kind) {
  // A kind added here loses its Chinese wording wherever ErrorText is called with
  // GivenTexts::Kept; its template above still serves the other callers.
  return kind == ErrorKind::CannotOpen || kind == ErrorKind::CannotWrite ||
         kind == ErrorKind::StreamRead || kind == ErrorKind::OutOfMemory;
}

} // namespace

QString ErrorText(const Error &error, GivenTexts given) {
  // Both conditions must hold. With Kept, OutOfMemory returns the error's own message, but
  // CannotMakeFolder still gets its Chinese wording; without Kept, both are worded in Chinese.
  if (given == GivenTexts::Kept && IsGiven(error.kind()))
    return error.message();
  return WordError(error, ChineseWording);
}

} // namespace brenvik::text
