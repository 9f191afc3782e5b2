#pragma once
// The `names` blocks of docs/script-api.md, the machine-readable list of
// what each section documents (the page's introduction gives the rules):
//
//   Holmfast.Util .md5 .md5file          a class, then names relative to it
//   Holmfast.VersionCfg = <expression>   the sample object of a class
//   Holmfast.VersionCfg:ToString         read on the sample object
//   Holmfast.DownLoadMgr.allbyes=        write-only: reading it is the write-only error
//   Holmfast.ResourceManager:statistics= the same on the sample object
//   UIButton.current?                    may read nil (an object not there yet)
//   -- a comment
//
// A block opened with "```names console" lists names of the debug console.
#include <istream>
#include <string>
#include <vector>

namespace testing_support {

// A sample object (`subject = expression`) or a documented name, in the
// order the page gives them.
struct DocName {
  enum Kind { Sample, Value, Member, WriteOnly } kind;
  std::string subject;     // the class, or for a Value the whole name
  std::string expression;  // Sample: its expression; Member (and WriteOnly on a sample): the member name
  bool mayBeNil = false;    // written with a "?": reading nil is right
  std::string text() const {
    switch (kind) {
      case Member: return subject + ":" + expression;
      case WriteOnly: return subject + (expression.empty() ? "" : ":" + expression) + "=";
      default: return subject;
    }
  }
};

struct DocNamesPage {
  std::vector<DocName> entries;
  std::vector<std::string> sectionsWithoutNames;  // `## ` headings with no names block
};

// The blocks of a page; those of the console only when `withConsole`.
DocNamesPage ParseDocNames(std::istream& in, bool withConsole);

}  // namespace testing_support
