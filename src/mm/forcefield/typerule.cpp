#include "mm/forcefield/typerule.h"

#include <ostream>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "mm/model/model.h"

namespace osprey::mm {
namespace {

constexpr const char* kBondSymbols = "~-=#%";

bool IsBondCharacter(char c) { return c == '-' || c == '~' || c == '=' || c == '#' || c == '?'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

std::string UnknownElement(const std::string& symbol) {
  return "WARNING !!! Unknown element " + symbol + " -> using wildcard instead...";
}

// Each character outside ASCII is read as one code, "?", the form it has in the C library's single-byte character
// set: a UTF-8 sequence (or a stray byte of another encoding) becomes one "?", never several codes.
std::string NarrowToAscii(const std::string& text) {
  std::string narrow;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte < 0x80) {
      narrow += static_cast<char>(byte);
      continue;
    }
    narrow += '?';
    if (byte >= 0xC0)
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return narrow;
}

int ValenceOf(int code) {
  switch (code) {
    case kSingle: return 2;
    case kConjugated: return 3;
    case kDouble: return 4;
    case kTriple: return 6;
    default: return 0;
  }
}

}  // namespace

typerule::typerule(const std::string& text) {
  std::size_t position = 0;
  first = ReadSubRule(NarrowToAscii(text), position);
}

int typerule::ReadSubRule(const std::string& t, std::size_t& p) {
  auto fail = [&](const std::string& why) { throw Error("The typing rule \"" + t + "\" " + why + "."); };
  if (p >= t.size() || t[p] != '(') return -1;
  ++p;
  std::vector<int> list;
  for (;;) {
    while (p < t.size() && t[p] == ',') ++p;
    if (p >= t.size()) fail("ends before its closing parenthesis");
    if (t[p] == ')') {
      ++p;
      for (std::size_t i = 0; i + 1 < list.size(); ++i) sr_vector[list[i]].next = list[i + 1];
      return list.empty() ? -1 : list.front();
    }
    typerule_subrule s;
    const char c = t[p];
    auto key = [&](int k) {
      s.kind = k;
      const std::size_t eq = t.find('=', p);
      if (eq == std::string::npos) fail("has a count without \"=\"");
      const std::size_t end = t.find_first_of(",)", eq + 1);
      if (end == std::string::npos) fail("ends inside a count");
      const std::optional<int> count = ParseInt(std::string_view{t}.substr(eq + 1, end - eq - 1));
      if (!count) fail("has a count that is no whole number");
      s.value = *count;
      p = end;
    };
    const char next = p + 1 < t.size() ? t[p + 1] : '\0';
    if (c == 'v') {
      if (next != 'l') fail("has an unknown key after \"v\"");
      key(1);
    } else if (c == 'f') {
      if (next != 'c') fail("has an unknown key after \"f\"");
      key(2);
    } else if (c == 'b') {
      const std::string keys = "SCDT";
      const std::size_t k = keys.find(next);
      if (next == '\0' || k == std::string::npos) fail("has an unknown key after \"b\"");
      key(3 + static_cast<int>(k));
    } else if (c == 'n') {
      const std::string keys = "ABHX";
      const std::size_t k = keys.find(next);
      if (next == '\0' || k == std::string::npos) fail("has an unknown key after \"n\"");
      key(7 + static_cast<int>(k));
    } else if (c == 'r') {
      key(11);
    } else if (c == '[') {
      s.kind = 12;
      const std::size_t close = t.find(']', p + 1);
      if (close == std::string::npos) fail("has a ring without \"]\"");
      const std::string ring = t.substr(p + 1, close - p - 1);
      if (ring.size() > 255) fail("has a ring longer than 255 characters");
      p = close + 1;
      std::string pattern;
      for (std::size_t i = 0; i < ring.size();) {
        if (pattern.size() % 2 == 0) {
          pattern += ring[i++];
        } else {
          std::string symbol(1, ring[i++]);
          if (i < ring.size() && IsLower(ring[i])) symbol += ring[i++];
          const element e(symbol);
          if (!e.IsDefined() && symbol != "*") warnings.push_back(UnknownElement(symbol));
          pattern += static_cast<char>(e.GetAtomicNumber());
        }
      }
      if (pattern.empty() || pattern.size() % 2 == 0) fail("has a ring that does not end with a bond");
      for (std::size_t i = 0; i < pattern.size(); i += 2)
        if (!IsBondCharacter(pattern[i])) fail("has a ring cell that is not a bond");
      s.value = static_cast<int>(ring_patterns.size());
      ring_patterns.push_back(pattern);
    } else {
      s.kind = 0;
      s.bond = bondtype(c).GetValue();
      if (s.bond < 0 && c != '?')
        warnings.push_back(Sprintf("WARNING !!! Unknown bondtype %c -> using wildcard instead...", c));
      ++p;
      if (p >= t.size()) fail("ends after a bond symbol");
      std::string symbol(1, t[p]);
      if (p + 1 < t.size() && IsLower(t[p + 1])) symbol += t[p + 1];
      const element e(symbol);
      if (!e.IsDefined() && symbol != "*") warnings.push_back(UnknownElement(symbol));
      s.element = e.GetAtomicNumber();
      if (t[p] != ',' && t[p] != ')') p += symbol.size();
      if (p < t.size() && t[p] == '(') s.nested = ReadSubRule(t, p);
    }
    list.push_back(static_cast<int>(sr_vector.size()));
    sr_vector.push_back(s);
  }
}

bool typerule::Check(model& m, atom& a, int level) const {
  if (first < 0) return true;
  if (level > 1) throw Error("callEXIT : flag array overflow at typerule::CheckRules().");
  return CheckRules(m, a, level, first);
}

bool typerule::CheckRules(model& m, atom& a, int level, int index) const {
  if (level > 1) throw Error("callEXIT : flag array overflow at typerule::CheckRules().");
  const typerule_subrule& s = sr_vector[index];
  auto go_on = [&](bool ok) { return ok && (s.next < 0 || CheckRules(m, a, level, s.next)); };
  auto count = [&](auto test) {
    int n = 0;
    for (const connection& c : a.cr_list) n += test(c) ? 1 : 0;
    return n;
  };
  auto bonds_of = [&](int code) { return count([&](const connection& c) { return c.link->bt.GetValue() == code; }); };
  switch (s.kind) {
    case 1: {
      int valence = 0;
      for (const connection& c : a.cr_list) valence += ValenceOf(c.link->bt.GetValue());
      return go_on(valence == s.value);
    }
    case 2: return go_on(a.formal_charge == s.value);
    case 3: return go_on(bonds_of(kSingle) == s.value);
    case 4: return go_on(bonds_of(kConjugated) == s.value);
    case 5: return go_on(bonds_of(kDouble) == s.value);
    case 6: return go_on(bonds_of(kTriple) == s.value);
    case 7: return go_on(static_cast<int>(a.cr_list.size()) == s.value);
    case 8: return go_on(count([](const connection& c) { return c.partner->el.GetAtomicNumber() != 1; }) == s.value);
    case 9: return go_on(count([](const connection& c) { return c.partner->el.GetAtomicNumber() == 1; }) == s.value);
    case 10:
      return go_on(count([](const connection& c) {
                     const int z = c.partner->el.GetAtomicNumber();
                     return z == 8 || z == 9 || z == 17 || z == 35 || z == 53 || z == 85;
                   }) >= s.value);
    case 11:
    case 12: {
      std::string path;
      const std::string* pattern = s.kind == 12 ? &ring_patterns[s.value] : nullptr;
      const int length = s.kind == 12 ? static_cast<int>(pattern->size() + 1) / 2 : s.value;
      return go_on(length > 0 && FindPath(m, a, a, pattern, length, level + 1, 0, path));
    }
    case 0:
      for (const connection& c : a.cr_list) {
        bond& b = *c.link;
        if (b.flags[level]) continue;
        if (s.element != -1 && s.element != c.partner->el.GetAtomicNumber()) continue;
        if (s.bond != -1 && s.bond != b.bt.GetValue()) continue;
        b.flags[level] = true;
        if (s.nested != -1 && !CheckRules(m, *c.partner, level, s.nested)) {
          b.flags[level] = false;
          continue;
        }
        const bool ok = s.next == -1 || CheckRules(m, a, level, s.next);
        b.flags[level] = false;
        if (ok) return true;
      }
      return false;
    default: throw Error("fatal error : unknown typerule!");
  }
}

bool FindPath(model& m, atom& current, atom& target, const std::string* pattern, int length, int flag, int depth,
              std::string& path) {
  if (depth > 0 && &current == &target) {
    if (depth != length) return false;
    if (!pattern) return true;
    for (std::size_t i = 0; i < pattern->size() && i < path.size(); ++i) {
      const char cell = (*pattern)[i];
      const bool wild = i % 2 == 0 ? cell == '?' : cell == static_cast<char>(-1);
      if (!wild && cell != path[i]) return false;
    }
    return true;
  }
  if (depth == length) return false;
  for (const connection& c : current.cr_list) {
    bond& b = *c.link;
    if (b.flags[flag]) continue;
    if (pattern) {
      const int code = b.bt.GetValue();
      path += code >= 0 && code <= 4 ? kBondSymbols[code] : '-';
      path += static_cast<char>(c.partner->el.GetAtomicNumber());
    }
    b.flags[flag] = true;
    const bool found = FindPath(m, *c.partner, target, pattern, length, flag, depth + 1, path);
    b.flags[flag] = false;
    if (pattern) path.resize(path.size() - 2);
    if (found) return true;
  }
  return false;
}

void typerule::PrintList(std::ostream& out, int index) const {
  for (bool first_entry = true; index >= 0; index = sr_vector[index].next, first_entry = false) {
    if (!first_entry) out << ",";
    const typerule_subrule& s = sr_vector[index];
    static const char* keys[] = {"", "vl=", "fc=", "bS=", "bC=", "bD=", "bT=", "nA=", "nB=", "nH=", "nX=", "rs="};
    if (s.kind == 0) {
      out << (s.bond < 0 ? '?' : kBondSymbols[s.bond]) << (s.element < 0 ? "*" : element(s.element).GetSymbol());
      if (s.nested >= 0) {
        out << "(";
        PrintList(out, s.nested);
        out << ")";
      }
    } else if (s.kind == 2) {
      out << keys[2] << (s.value >= 0 ? "+" : "") << s.value;
    } else if (s.kind == 12) {
      out << "[";
      const std::string& pattern = ring_patterns[s.value];
      for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i % 2 == 0) out << pattern[i];
        else out << (pattern[i] == static_cast<char>(-1) ? "*" : element(pattern[i]).GetSymbol());
      }
      out << "]";
    } else {
      out << keys[s.kind] << s.value;
    }
  }
}

std::ostream& operator<<(std::ostream& out, const typerule& rule) {
  if (rule.first >= 0) rule.PrintList(out, rule.first);
  return out;
}

}  // namespace osprey::mm
