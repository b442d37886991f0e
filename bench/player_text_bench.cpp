// The player-text rule on texts that take its long way (not short ASCII), walked by hand as the
// core does and by the regular expressions it was first written with.
#include "packcheck/player_text.h"
#include "support/regex_reference.h"

#include <QList>
#include <benchmark/benchmark.h>

namespace brenvik::bench {
namespace {

// Labels, sentences, formatting codes and placeholders in Chinese and accented texts, code-like
// strings beside them, and an English sentence past the 256 bytes of the short path.
const QList<QString> &Texts() {
  static const QList<QString> texts = [] {
    QList<QString> out = {u"石头"_qs,
                          u"§a发光水晶矿石§r"_qs,
                          u"%d 个物品，共 %2$s 组"_qs,
                          u"需要 {0} 点能量才能启动"_qs,
                          u"Été"_qs,
                          u"Don’t"_qs,
                          u"Left-click…"_qs,
                          u"item.mod.矿石"_qs,
                          u"Ñandú_block"_qs,
                          u"§l§6Über-Werkbank %s"_qs};
    out.append(QStringLiteral("Right-click the workbench to open it, then place the crystals in "
                              "the grid and wait %d seconds. ")
                   .repeated(3));
    return out;
  }();
  return texts;
}

template <bool (*Rule)(const QString &)> void BM_PlayerText(benchmark::State &state) {
  const QList<QString> &texts = Texts();
  for (auto _ : state)
    for (const QString &text : texts)
      benchmark::DoNotOptimize(Rule(text));
  state.SetItemsProcessed(state.iterations() * texts.size());
}
bool Walked(const QString &text) { return LikelyPlayerText(text); }
BENCHMARK(BM_PlayerText<Walked>)->Name("BM_PlayerText/walked");
BENCHMARK(BM_PlayerText<test::ReferenceLikelyPlayerText>)->Name("BM_PlayerText/regex");

} // namespace
} // namespace brenvik::bench

BENCHMARK_MAIN();
