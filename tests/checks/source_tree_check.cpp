// Checks over the source tree that the compiler cannot make:
//   source_tree_check layers <root>    every #include "folder/..." points to the same folder or one
//                                      below it in the layer order, and no two units include each
//                                      other, directly or through others
//   source_tree_check restext <root>   every text id declared with ZV_RESTEXT has one text only
// Prints one line per finding and exits 1 when there is any.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lowest first. database/dataaccess is its own layer below the rest of database/; every
// sub-folder of foundation/ is foundation.
const std::vector<std::string> kLayers = {
    "foundation", "database/dataaccess", "database", "archive", "forms",      "scanning", "capture",
    "output",     "cad",                 "admin",    "options", "scripting", "mainwindow", "app",
};

// Folders whose sources are checked (tests and benchmarks may include any layer).
int layerOf(const std::string& relPath)
{
    int best = -1;
    size_t bestLen = 0;
    for (size_t i = 0; i < kLayers.size(); ++i) {
        const std::string& prefix = kLayers[i];
        if (relPath.size() > prefix.size() && relPath.compare(0, prefix.size(), prefix) == 0 &&
            relPath[prefix.size()] == '/' && prefix.size() > bestLen) {
            best = static_cast<int>(i);
            bestLen = prefix.size();
        }
    }
    return best;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc";
}

std::vector<std::string> sourceFiles(const fs::path& root, bool withTests)
{
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            // Build folders sit at the top of the checkout; a source folder may be called "build...".
            const bool topLevel = rel.find('/') == std::string::npos;
            if (name.starts_with(".") || (topLevel && name.starts_with("build")) ||
                (!withTests && (rel == "tests" || rel == "bench")))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A unit is a header with its source; "<unit>_private.h", the private parts that the unit's
// sources share, belongs to it.
std::string unitOf(const std::string& rel)
{
    std::string unit = rel.substr(0, rel.rfind('.'));
    const std::string privateSuffix = "_private";
    if (unit.size() > privateSuffix.size() && unit.ends_with(privateSuffix))
        unit.resize(unit.size() - privateSuffix.size());
    return unit;
}

int checkLayers(const fs::path& root)
{
    int findings = 0;
    const std::regex includeRe(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::map<std::string, std::set<std::string>> edges;  // unit -> units it includes
    for (const std::string& rel : sourceFiles(root, false)) {
        const int own = layerOf(rel);
        if (own < 0)
            continue;
        std::istringstream lines(readFile(root / rel));
        std::string line;
        int lineNo = 0;
        while (std::getline(lines, line)) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, includeRe))
                continue;
            const std::string target = m[1].str();
            const int theirs = layerOf(target);
            if (theirs < 0)
                continue;  // generated or system-like headers without a folder
            if (theirs > own) {
                std::printf("%s:%d: includes \"%s\" of layer %s above its own layer %s\n", rel.c_str(), lineNo,
                            target.c_str(), kLayers[static_cast<size_t>(theirs)].c_str(),
                            kLayers[static_cast<size_t>(own)].c_str());
                ++findings;
            }
            const std::string from = unitOf(rel), to = unitOf(target);
            if (from != to && fs::exists(root / target))
                edges[from].insert(to);
        }
    }

    // Strongly connected components (Tarjan): each with more than one unit is a cycle.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            std::string names;
            for (const std::string& c : component)
                names += (names.empty() ? "" : " <-> ") + c;
            std::printf("include cycle: %s\n", names.c_str());
            ++findings;
        }
    };
    std::vector<std::string> units;
    for (const auto& [unit, targets] : edges)
        units.push_back(unit);
    for (const std::string& u : units)
        if (!index.count(u))
            visit(u);
    return findings;
}

// Reads the string literals of one ZV_RESTEXT(id, "..." "...") declaration from pos (just after
// the id's comma) as they are written, escapes included.
std::string literalsFrom(const std::string& text, size_t pos)
{
    std::string value;
    while (pos < text.size() && text[pos] != ')') {
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        ++pos;
        while (pos < text.size() && text[pos] != '"') {
            if (text[pos] == '\\' && pos + 1 < text.size())
                value += text[pos++];
            value += text[pos++];
        }
        ++pos;
    }
    return value;
}

int checkResTexts(const fs::path& root)
{
    int findings = 0;
    const std::regex declRe(R"(ZV_RESTEXT\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,)");
    std::map<std::string, std::pair<std::string, std::string>> seen;  // id -> (text, where)
    for (const std::string& rel : sourceFiles(root, true)) {
        if (rel == "foundation/res_text.h" || rel.starts_with("tests/checks/"))
            continue;  // the macro's own definition and its example
        const std::string text = readFile(root / rel);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declRe); it != std::sregex_iterator(); ++it) {
            const std::string id = (*it)[1].str();
            const size_t after = static_cast<size_t>(it->position(0) + it->length(0));
            const std::string value = literalsFrom(text, after);
            const int line = static_cast<int>(std::count(text.begin(), text.begin() + it->position(0), '\n')) + 1;
            const std::string where = rel + ":" + std::to_string(line);
            auto found = seen.find(id);
            if (found == seen.end()) {
                seen.emplace(id, std::make_pair(value, where));
            } else if (found->second.first != value) {
                std::printf("%s: text id %s is \"%s\" here but \"%s\" at %s\n", where.c_str(), id.c_str(),
                            value.c_str(), found->second.first.c_str(), found->second.second.c_str());
                ++findings;
            }
        }
    }
    return findings;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: source_tree_check layers|restext <source root>\n");
        return 2;
    }
    const std::string mode = argv[1];
    const fs::path root = argv[2];
    int findings = 0;
    if (mode == "layers")
        findings = checkLayers(root);
    else if (mode == "restext")
        findings = checkResTexts(root);
    else {
        std::fprintf(stderr, "unknown check %s\n", mode.c_str());
        return 2;
    }
    if (findings)
        std::printf("%d finding(s)\n", findings);
    return findings ? 1 : 0;
}
