// Long runs hold memory steady: what a comparison or an extraction takes, it gives back.
#include "compare/comparison_run.h"
#include "extract/extraction_run.h"
#include "support/class_bytes.h"
#include "support/temp_tree.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brenvik {
namespace {

// The resident set of this process, in bytes.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = -1;
  statm >> size >> resident;
  EXPECT_GE(resident, 0) << "no /proc/self/statm";
  return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(SteadyMemory, TwentyThousandPairs) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine on purpose, so the resident set grows
  // whatever the code does; LeakSanitizer checks the same runs for leaks in that build.
  GTEST_SKIP() << "resident memory means nothing under AddressSanitizer";
#endif
  constexpr int kPairs = 20000;
  constexpr int kExtracted = 2000;
  test::TempTree tree;
  for (int i = 0; i < kPairs; ++i) {
    const QByteArray name = QByteArray::number(i / 1000) + "/C" + QByteArray::number(i) + ".class";
    const QByteArray bytes =
        test::ClassBytes({"Stone", "Dirt", QStringLiteral("Text %1").arg(i), "Sword"});
    tree.write("one/" + name, bytes);
    tree.write("two/" + name, bytes);
  }
  const std::shared_ptr<const Build> first = Build::Open(tree.path("one"));
  const std::shared_ptr<const Build> second = Build::Open(tree.path("two"));
  ASSERT_EQ(first->size(), kPairs);
  // Equal lists on both sides: every string is scanned and paired, none becomes a row.
  ChangedClassTable changed;
  for (qsizetype i = 0; i < kExtracted; ++i)
    changed.append(
        {i + 1, "C.class", first->files()[i], second->files()[i], {first, i}, {second, i}});
  const auto run = [&] {
    const ComparisonResult compared = RunComparison(first, second);
    EXPECT_TRUE(compared.completed);
    EXPECT_TRUE(compared.rows.isEmpty());
    const ExtractionResult extracted = RunExtraction(changed);
    EXPECT_TRUE(extracted.completed);
    EXPECT_TRUE(extracted.rows.isEmpty());
  };

  // The first run brings the allocator's arenas, the threads' stacks and Qt's caches to their
  // working size; only what later runs add on top of that is growth.
  run();
  const std::int64_t before = ResidentBytes();
  for (int i = 0; i < 3; ++i)
    run();
  const std::int64_t growth = ResidentBytes() - before;
  EXPECT_LT(growth, 8 * 1024 * 1024) << "resident memory grew by " << growth << " bytes";
}

} // namespace
} // namespace brenvik
