// The pack window's fixed texts of a modpack: its list of mods, its run, its saving.
#pragma once

#include <QString>

namespace brenvik::packtext {

// Builds the Chinese wording of the modpack side: menu entries, dialog titles, table headers,
// states, notes, questions and status lines. The functions hold no state and return a finished
// QString, so callers may ask for them in any order. Fixed texts come straight from a literal; the
// others put their arguments into it, counts first turned into plain digits. Nothing is checked or
// counted here: an empty name or a zero count is printed as given.
inline QString OpenModpackAction() { return QStringLiteral("打开整合包…"); }
inline QString ModpackPacksTitle() {
  return QStringLiteral("选择语言包文件夹（每个模组一个 <模组id>.ini）");
}
inline QString ModpackModsTitle() { return QStringLiteral("选择整合包的 mods 文件夹"); }
inline QString ModpackSaveTitle() { return QStringLiteral("选择保存各模组语言包的文件夹"); }
// The menu of the whole worklist's export, and its entries: "ParaTranz (.json)…".
inline QString ExportWorklistMenu() { return QStringLiteral("导出整合包的新文本"); }
inline QString ExportWorklistFormat(const QString &format, const QString &extension) {
  return QStringLiteral("%1 (%2)…").arg(format, extension);
}
// "导出各模组的新文本到文件夹（每个模组一个 <模组id>/<模组id>.po）"
inline QString ExportWorklistTitle(const QString &extension) {
  // `extension` must bring its own dot, since %1 directly follows the second id: ".po" gives
  // "<模组id>.po", while "po" would give "<模组id>po".
  return QStringLiteral("导出各模组的新文本到文件夹（每个模组一个 <模组id>/<模组id>%1）")
      .arg(extension);
}
// "天空整合包-待译"
inline QString WorklistFolderName(const QString &modpack) {
  return modpack + QStringLiteral("-待译");
}
// "该文件夹中已有 N 个模组的新文本文件，是否覆盖？"
inline QString ReplaceWorklists(qsizetype files) {
  return QStringLiteral("该文件夹中已有 %1 个模组的新文本文件，是否覆盖？")
      .arg(QString::number(files));
}
// "已导出 N 个模组的 M 条新文本到 folder"
inline QString WorklistExported(qsizetype mods, qsizetype texts, const QString &folder) {
  // The arg overload that fills several places at once takes strings, so the counts go through
  // QString::number first; this also writes 12000 without group separators.
  return QStringLiteral("已导出 %1 个模组的 %2 条新文本到 %3")
      .arg(QString::number(mods), QString::number(texts), folder);
}
inline QString AdoptSuggestionAction() { return QStringLiteral("采用建议"); }
// "整合包 mods"
inline QString ModpackName(const QString &folder) { return QStringLiteral("整合包 ") + folder; }

inline QString ModNameColumn() { return QStringLiteral("模组"); }
inline QString ModVersionColumn() { return QStringLiteral("版本"); }
inline QString ModEntriesColumn() { return QStringLiteral("条目"); }
inline QString ModNewTextsColumn() { return QStringLiteral("新文本"); }
inline QString ModProgressColumn() { return QStringLiteral("已译 / 待译"); }
inline QString ModStatusColumn() { return QStringLiteral("状态"); }

// The mod's turn is still to come, whereas ModStopped says that checking ended before reaching it.
inline QString ModWaiting() { return QStringLiteral("等待核对"); }
inline QString ModStopped() { return QStringLiteral("未核对"); }
inline QString ModChecked() { return QStringLiteral("已核对"); }
inline QString ModNew() { return QStringLiteral("新模组"); }
inline QString ModRemoved() { return QStringLiteral("已移除"); }
inline QString ModConflict() { return QStringLiteral("冲突"); }
inline QString ModUnreadable() { return QStringLiteral("无法读取"); }
inline QString ModFailed() { return QStringLiteral("出错"); }

// "跳过了该模组的 N 个元数据文件（悬停查看原因）"
inline QString MetadataPassedOver(qsizetype files) {
  // The text sends the reader to a tooltip for the reasons, so whatever shows it has to carry them
  // there.
  return QStringLiteral("跳过了该模组的 %1 个元数据文件（悬停查看原因）")
      .arg(QString::number(files));
}
// "有 N 个模组的 jar 读取时有提醒（悬停模组名查看）"
inline QString ModsWithWarnings(qsizetype mods) {
  return QStringLiteral("有 %1 个模组的 jar 读取时有提醒（悬停模组名查看）")
      .arg(QString::number(mods));
}
// "模组 id：x\njar：a.jar"
inline QString ModDetail(const QString &id, const QString &jars) {
  return QStringLiteral("模组 id：%1\njar：%2").arg(id, jars);
}
// Promises that the pack is neither saved nor deleted, so a change to how removed mods are saved
// must change this text too.
inline QString ModRemovedNote() {
  return QStringLiteral(
      "没有 jar 声明该模组：它的条目都已失效，只供查看，语言包不会保存，也不会删除");
}
// "有 2 个 jar 声明了模组 id“x”（a.jar、b.jar），无法判断语言包属于哪一个，不会核对"
inline QString ModConflictNote(const QString &id, qsizetype jars, const QString &names) {
  // The arguments are not in parameter order: the count fills %1, the id %2 and the already joined
  // jar names %3.
  return QStringLiteral("有 %1 个 jar 声明了模组 id“%2”（%3），无法判断语言包属于哪一个，不会核对")
      .arg(QString::number(jars), id, names);
}
// "正在读取整合包的 mods 文件夹……"
inline QString ReadingModpack() { return QStringLiteral("正在读取整合包的 mods 文件夹……"); }
// "正在核对模组：第 i / N 个"
inline QString CheckingMods(qsizetype done, qsizetype total) {
  return QStringLiteral("正在核对模组：已完成 %1 / %2 个")
      .arg(QString::number(done), QString::number(total));
}
// "整合包核对完成：N 个模组，新文本 M 条"
inline QString ModpackChecked(qsizetype mods, qsizetype newTexts) {
  return QStringLiteral("整合包核对完成：%1 个模组，新文本 %2 条")
      .arg(QString::number(mods), QString::number(newTexts));
}
inline QString ModNotCheckedYet() { return QStringLiteral("该模组还在等待核对"); }
inline QString ModStoppedNote() {
  return QStringLiteral("核对在该模组之前停止了，它没有核对；再次打开整合包即可核对");
}
// "整合包核对已停止：已核对 N 个模组，M 个未核对"
inline QString ModpackStopped(qsizetype checked, qsizetype left) {
  // Takes the two parts, not a part and the total as CheckingMods does: with 4 of 10 mods checked,
  // the arguments are 4 and 6.
  return QStringLiteral("整合包核对已停止：已核对 %1 个模组，%2 个未核对")
      .arg(QString::number(checked), QString::number(left));
}
// "有 N 个模组的修改未保存，要先保存吗？"
inline QString UnsavedModsQuestion(qsizetype mods) {
  return QStringLiteral("有 %1 个模组的修改未保存，要先保存吗？").arg(QString::number(mods));
}
// "该文件夹中已有 N 个同名语言包，是否覆盖？"
inline QString ReplaceModPacks(qsizetype packs) {
  return QStringLiteral("该文件夹中已有 %1 个同名语言包，是否覆盖？").arg(QString::number(packs));
}
// "已保存 N 个模组的语言包到 folder"
inline QString ModpackSaved(qsizetype packs, const QString &folder) {
  return QStringLiteral("已保存 %1 个模组的语言包到 %2").arg(QString::number(packs), folder);
}
inline QString ModpackUnchanged() { return QStringLiteral("各模组的语言包都没有变化，无需保存"); }
// "其他模组的译文：铜矿石（beta）"
inline QString Suggestion(const QString &translation, const QString &mod) {
  // Within this namespace the plain name Suggestion means this function, not the type of that name
  // which the panel keeps in lists.
  return QStringLiteral("其他模组的译文：%1（%2）").arg(translation, mod);
}
// "其他模组中相近原文“Copper ore”的译文：铜矿石（beta）"
inline QString NearSuggestion(const QString &original, const QString &translation,
                              const QString &mod) {
  // All three strings go in with one arg call, because game texts may hold place markers
  // themselves. With the original "Level %2", a chained second arg would put the translation into
  // the original as well; the single pass leaves it intact.
  return QStringLiteral("其他模组中相近原文“%1”的译文：%2（%3）").arg(original, translation, mod);
}
inline QString NoModpackSuggestion() { return QStringLiteral("其他模组的语言包里没有这条原文"); }

} // namespace brenvik::packtext
