// Test fixtures on disk.
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brenvik::test {

TempTree::TempTree() {
  EXPECT_TRUE(dir_.isValid());
  // Reachable by the unprivileged user of the permission tests.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
}

NativePath TempTree::root() const { return QFile::encodeName(dir_.path()); }

NativePath TempTree::path(const NativePath &relative) const { return root() + '/' + relative; }

NativePath TempTree::write(const NativePath &relative, const QByteArray &bytes) const {
  const NativePath full = path(relative);
  const qsizetype slash = full.lastIndexOf('/');
  QDir().mkpath(QFile::decodeName(full.left(slash)));
  std::FILE *f = std::fopen(full.constData(), "wb");
  EXPECT_NE(f, nullptr) << full.constData();
  if (f) {
    std::fwrite(bytes.constData(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return full;
}

NativePath TempTree::mkdir(const NativePath &relative) const {
  const NativePath full = path(relative);
  QDir().mkpath(QFile::decodeName(full));
  return full;
}

QByteArray Hex(std::string_view pairs) {
  QByteArray out;
  int high = -1;
  for (const char c : pairs) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.append(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

QByteArray ReadFile(const NativePath &path) {
  QByteArray out;
  if (std::FILE *f = std::fopen(path.constData(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      out.append(buffer, static_cast<qsizetype>(got));
    std::fclose(f);
  }
  return out;
}

} // namespace brenvik::test

namespace brenvik::test {

Unprivileged::Unprivileged() {
  if (::geteuid() == 0) {
    EXPECT_EQ(::seteuid(65534), 0);
    switched_ = true;
  }
}

Unprivileged::~Unprivileged() {
  if (switched_) {
    EXPECT_EQ(::seteuid(0), 0);
  }
}

} // namespace brenvik::test
