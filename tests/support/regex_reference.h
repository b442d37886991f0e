// The text rules that the core once wrote as Qt regular expressions, kept in that form: slow, but
// plainly what the patterns say, for the tests to hold the core's hand-written matchers against.
#pragma once

#include "mods/mod_identity.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <random>

namespace brenvik::test {

// LikelyPlayerText(const QString &) with its codes and label patterns.
bool ReferenceLikelyPlayerText(const QString &text);

// ModFromFileName with its extension and version-part patterns.
ModId ReferenceModFromFileName(const QString &fileName);

// The Implementation-Version of a manifest's main section (its lines split at "\r\n|\n|\r"), or
// empty.
QString ReferenceManifestVersion(const QByteArray &manifest);

// The form the TOML reader gives a number token, by its five patterns in the reader's order.
enum class TomlForm { DateOrTime, Decimal, Prefixed, Float, Special, None };
TomlForm ReferenceTomlForm(const QString &token);

// exchange::DeclaredXmlEncoding with its declaration pattern.
QString ReferenceDeclaredXmlEncoding(QByteArrayView bytes);

// Up to `most` of `pieces` picked at random and joined: inputs for those differential tests, made
// of the characters and words that the patterns turn on.
QString Pieces(std::mt19937 &random, const QList<QString> &pieces, int most);

} // namespace brenvik::test
