// Shows the window after a whole extraction over a small sample mod, for the README screenshot.
#include "app/form1.h"
#include "class_file.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using brenvik::test::ClassFile;

// Answers the two build choosers with the sample's folders; nothing else is asked.
class SampleDialogs final : public brenvik::Dialogs {
public:
  QStringList folders;
  std::optional<QString> chooseBuild(QWidget *, const QString &) override {
    if (folders.isEmpty())
      return std::nullopt;
    return folders.takeFirst();
  }
  std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &,
                                        const QString &) override {
    return std::nullopt;
  }
  void notice(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  bool askOverwrite(QWidget *, const QString &) override { return false; }
  void showError(QWidget *, const QString &message) override {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
};

void Write(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Two builds of a sample mod: the translated one first, as users often open them.
void WriteSample(const QString &root) {
  struct Class {
    const char *path;
    QStringList chinese, english;
  };
  const Class classes[] = {
      {"ores/BlockCopperOre.class",
       {"铜矿石", "需要石镐开采"},
       {"Copper Ore", "Needs a stone pickaxe"}},
      {"ores/BlockTinOre.class", {"锡矿石", "需要石镐开采"}, {"Tin Ore", "Needs a stone pickaxe"}},
      {"items/ItemHammer.class",
       {"锻造锤", "右键敲打铁砧", "耐久：%d"},
       {"Forge Hammer", "Right-click an anvil", "Durability: %d"}},
      {"items/ItemIngot.class",
       {"铜锭", "锡锭", "青铜锭"},
       {"Copper Ingot", "Tin Ingot", "Bronze Ingot"}},
      {"gui/GuiFurnace.class", {"高炉", "燃料", "进度"}, {"Blast Furnace", "Fuel", "Progress"}},
      {"gui/GuiSlot.class", {"slot", "texture"}, {"slot", "texture"}},
      {"ModMain.class", {"矿物扩展已加载", "modid"}, {"Ore Expansion loaded", "modid"}},
  };
  for (const Class &cls : classes) {
    Write(root + "/OreExpansion-1.2-zh_CN/" + cls.path, ClassFile(cls.chinese));
    Write(root + "/OreExpansion-1.2/" + cls.path, ClassFile(cls.english));
  }
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("brenvik"));
  QTemporaryDir sample(QDir::tempPath() + "/mods-XXXXXX");
  WriteSample(sample.path());
  SampleDialogs dialogs;
  dialogs.folders = {sample.path() + "/OreExpansion-1.2-zh_CN",
                     sample.path() + "/OreExpansion-1.2"};
  brenvik::TForm1 form(dialogs);
  form.show();

  form.Button_open1Click();
  form.Button_open2Click();
  int stage = 0;
  QObject::connect(&form, &brenvik::TForm1::runFinished, [&] {
    if (++stage == 1) {
      form.Button1Click();
      return;
    }
    // Let the last paint happen, then tell the script where the window stands.
    QTimer::singleShot(500, [&] {
      const QRect area = form.geometry();
      std::printf("ready %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
      std::fflush(stdout);
    });
  });
  form.Button_fenxiClick();
  return QApplication::exec();
}
