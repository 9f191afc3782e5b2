# holmfast_embed_text(TARGET FUNCTION NAMESPACE BASE FILES...): compiles the
# text FILES into TARGET as `const std::map<std::string, std::string_view>&
# NAMESPACE::FUNCTION()`, keyed by each file's path below BASE. A file's
# edit configures again, so the program always holds the text of the tree.
function(holmfast_embed_text target function namespace base)
  set(entries "")
  foreach(file ${ARGN})
    file(READ ${file} text)
    file(RELATIVE_PATH key ${base} ${file})
    string(APPEND entries "      {\"${key}\", R\"holmfast_embed(${text})holmfast_embed\"},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/embedded/${target}_${function}.cpp)
  file(WRITE ${out}.new "// Made by cmake/EmbedText.cmake from the files it names; do not edit.
#include <map>
#include <string>
#include <string_view>

namespace ${namespace} {

const std::map<std::string, std::string_view>& ${function}() {
  static const std::map<std::string, std::string_view> files{
${entries}  };
  return files;
}

}  // namespace ${namespace}
")
  # Rewritten only when changed, so a configure rebuilds nothing else.
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE ${out})
endfunction()
