#pragma once
// Keeps credentials out of the log: every line the client writes about a request or a reply passes
// through here first. The values of "auth_token", "api_sig" and "frob" in queries and form parts,
// the texts of <token> and <frob> elements, and the current token, frob and secret wherever they
// appear are replaced by "[redacted]".
#include <QString>

class FlickrAuth;

class FlickrLogRedactor {
public:
    static QString redact(const QString& text, const FlickrAuth* auth);
};
