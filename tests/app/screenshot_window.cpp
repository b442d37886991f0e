// Shows the window after a whole extraction over a small sample mod and photographs it with its
// window-manager frame, for the README. Usage: brenvik_screenshot_window OUT.png
#include "app/main_window.h"
#include "gui/application.h"
#include "support/class_bytes.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using brenvik::test::ClassBytes;

// Answers the two build choosers with the sample's folders; nothing else is asked.
class SampleDialogs final : public brenvik::QuietDialogs {
public:
  QStringList folders;
  std::optional<QString> chooseBuild(QWidget *, const QString &, const QString &) override {
    if (folders.isEmpty())
      return std::nullopt;
    return folders.takeFirst();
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
    Write(root + "/OreExpansion-1.2-zh_CN/" + cls.path, ClassBytes(cls.chinese));
    Write(root + "/OreExpansion-1.2/" + cls.path, ClassBytes(cls.english));
  }
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  brenvik::SetUpApplication(app, brenvik::MainWindowIdentity());
  if (argc != 2) {
    std::fprintf(stderr, "usage: brenvik_screenshot_window OUT.png\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir sample(QDir::tempPath() + "/mods-XXXXXX");
  WriteSample(sample.path());
  SampleDialogs dialogs;
  dialogs.folders = {sample.path() + "/OreExpansion-1.2-zh_CN",
                     sample.path() + "/OreExpansion-1.2"};
  brenvik::MainWindow form(dialogs);
  form.show();

  form.onFirstOpenClicked();
  form.onSecondOpenClicked();
  int stage = 0;
  QObject::connect(&form, &brenvik::MainWindow::runFinished, [&] {
    if (++stage == 1) {
      form.onExtractClicked();
      return;
    }
    // Let the last paint and the window manager's frame happen, then take the frame and all.
    QTimer::singleShot(1000, [&] {
      const QRect frame = form.frameGeometry();
      const QPixmap shot =
          form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      if (!shot.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        QApplication::exit(1);
        return;
      }
      std::printf("%s\n", qPrintable(out));
      std::fflush(stdout);
      // The caller reads the caption from the server while the window still stands.
      QTimer::singleShot(3000, [] { QApplication::quit(); });
    });
  });
  form.onCompareClicked();
  return QApplication::exec();
}
