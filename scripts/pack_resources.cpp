// Build-time tool: packs every file under a folder (the UI build's output)
// into a C++ source file holding a table of Brotli-compressed entries keyed by
// absolute path. The program links that file and serves the entries to its
// web views.
//
//   pack_resources [--stored] <input folder> <output .cpp>
//
// With --stored the files are kept as they are: the Windows program carries no
// Brotli decoder (the installer and the zip compress it anyway).
//
// The data is written as string literals rather than brace lists: compilers
// take multi-megabyte string literals in their stride, while a brace list of
// millions of numbers is slow and memory-hungry to compile.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;  // "/assets/index.js"
  fs::path file;
  std::string original;
  std::string compressed;
};

bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(Entry& entry) {
  std::size_t size = BrotliEncoderMaxCompressedSize(entry.original.size());
  if (size == 0) size = entry.original.size() + 1024;
  entry.compressed.resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, entry.original.size(),
                             reinterpret_cast<const uint8_t*>(entry.original.data()), &size,
                             reinterpret_cast<uint8_t*>(entry.compressed.data()))) {
    return false;
  }
  entry.compressed.resize(size);
  return true;
}

// Compression at the highest quality dominates the run time; spread the files
// over the available cores.
bool compress_all(std::vector<Entry>& entries) {
  unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<char> ok(entries.size(), 0);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::size_t i = w; i < entries.size(); i += workers) ok[i] = compress(entries[i]) ? 1 : 0;
    });
  }
  for (std::thread& t : threads) t.join();
  return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

// A C++ string literal body: printable ASCII as is, everything else as a
// three-digit octal escape (three digits always end the escape, so a
// following digit cannot be swallowed). '?' is escaped against trigraphs.
void write_literal(std::ostream& out, const std::string& bytes) {
  constexpr std::size_t kLineWidth = 120;
  std::size_t column = 0;
  out << "    \"";
  char buffer[8];
  for (unsigned char c : bytes) {
    if (column >= kLineWidth) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c == '"' || c == '\\' || c == '?') {
      out << '\\' << c;
      column += 2;
    } else if (c >= 0x20 && c < 0x7f) {
      out << c;
      column += 1;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out << buffer;
      column += 4;
    }
  }
  out << "\"";
}

std::string quoted_path(const std::string& path) {
  std::ostringstream out;
  write_literal(out, path);
  std::string text = out.str();
  return text.substr(text.find('"'));
}

}  // namespace

int main(int argc, char** argv) {
  const bool stored = argc == 4 && std::string(argv[1]) == "--stored";
  if (argc != 3 && !stored) {
    std::fprintf(stderr, "usage: pack_resources [--stored] <input folder> <output .cpp>\n");
    return 2;
  }
  const fs::path root = argv[argc - 2];
  const fs::path output = argv[argc - 1];

  std::error_code error;
  if (!fs::is_directory(root, error)) {
    std::fprintf(stderr, "pack_resources: %s is not a folder\n", root.string().c_str());
    return 1;
  }

  std::vector<Entry> entries;
  for (fs::recursive_directory_iterator it(root, error), end; it != end && !error; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    Entry entry;
    entry.file = it->path();
    entry.path = "/" + fs::relative(it->path(), root).generic_string();
    if (!read_file(entry.file, entry.original)) {
      std::fprintf(stderr, "pack_resources: cannot read %s\n", entry.file.string().c_str());
      return 1;
    }
    entries.push_back(std::move(entry));
  }
  if (error) {
    std::fprintf(stderr, "pack_resources: cannot walk %s: %s\n", root.string().c_str(), error.message().c_str());
    return 1;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  if (!std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.path == "/index.html"; })) {
    std::fprintf(stderr, "pack_resources: %s has no index.html\n", root.string().c_str());
    return 1;
  }
  if (stored) {
    for (Entry& entry : entries) entry.compressed = entry.original;
  } else if (!compress_all(entries)) {
    std::fprintf(stderr, "pack_resources: compression failed\n");
    return 1;
  }

  // Written beside the target and renamed, so an interrupted run never leaves
  // a half-written source that a later build would take as up to date.
  fs::path temporary = output;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::fprintf(stderr, "pack_resources: cannot write %s\n", temporary.string().c_str());
      return 1;
    }
    out << "// Generated by pack_resources from the UI build output; do not edit.\n"
        << "#include \"shell/ui_resources.h\"\n\n"
        << "namespace sheetlark {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out << "// " << entries[i].path << "\n";
      out << "constexpr char kData" << i << "[] =\n";
      write_literal(out, entries[i].compressed);
      out << ";\n\n";
    }
    out << "constexpr PackedResource kTable[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out << "    {" << quoted_path(entries[i].path) << ", kData" << i << ", " << entries[i].compressed.size() << ", "
          << entries[i].original.size() << (stored ? ", Packing::stored" : ", Packing::brotli") << "},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "std::span<const PackedResource> packed_ui_resources() { return kTable; }\n\n"
        << "}  // namespace sheetlark\n";
    if (!out) {
      std::fprintf(stderr, "pack_resources: cannot write %s\n", temporary.string().c_str());
      return 1;
    }
  }
  fs::rename(temporary, output, error);
  if (error) {
    std::fprintf(stderr, "pack_resources: cannot write %s: %s\n", output.string().c_str(), error.message().c_str());
    return 1;
  }

  std::size_t original = 0;
  std::size_t compressed = 0;
  for (const Entry& entry : entries) {
    original += entry.original.size();
    compressed += entry.compressed.size();
  }
  std::printf("pack_resources: %zu files, %zu bytes packed into %zu\n", entries.size(), original, compressed);
  return 0;
}
