# The game for the browser: build/web/index.html (the page), driftwood.js, driftwood.wasm and
# driftwood.data (the content and the interface font, mounted at the paths the game reads).

# The content is preloaded at /content; the font at the path the desktop reads it from.
target_compile_definitions(driftwood_app PUBLIC DRIFTWOOD_SHIPPED_CONTENT="/content")

file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)

# The font: cut down to the glyphs the game shows when the subsetting tool is there.
set(full_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(font_tool ${PROJECT_SOURCE_DIR}/tools/font_subset.py)
if(EXISTS ${font_tool})
  set(web_font ${CMAKE_CURRENT_BINARY_DIR}/web-font/interface-font.ttf)
  add_custom_command(OUTPUT ${web_font}
    COMMAND python3 ${font_tool} ${web_font} --font ${full_font} --root ${PROJECT_SOURCE_DIR}
    DEPENDS ${font_tool} ${content_files} ${app_sources}
    COMMENT "Cutting the interface font down to the game's glyphs" VERBATIM)
else()
  set(web_font ${full_font})
endif()
add_custom_target(driftwood_web_font DEPENDS ${web_font})
add_dependencies(driftwood driftwood_web_font)

# The content as the page downloads it: JSON written compactly (tools/web_content.py).
set(web_content ${CMAKE_CURRENT_BINARY_DIR}/web-content)
set(web_content_stamp ${CMAKE_CURRENT_BINARY_DIR}/web-content.stamp)
add_custom_command(OUTPUT ${web_content_stamp}
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/web_content.py ${PROJECT_SOURCE_DIR}/content
          ${web_content}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_content_stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/web_content.py ${content_files}
  COMMENT "Writing the web build's content compactly" VERBATIM)
add_custom_target(driftwood_web_content DEPENDS ${web_content_stamp})
add_dependencies(driftwood driftwood_web_content)

# The page, with the text table's entries for its own texts (tools/page_texts.py, which also
# fails on a text of the page that the table does not list).
set(shell_source ${PROJECT_SOURCE_DIR}/web/shell.html)
set(shell ${CMAKE_CURRENT_BINARY_DIR}/web-shell/shell.html)
file(GLOB text_table_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/text/*.json)
add_custom_command(OUTPUT ${shell}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/web-shell
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/page_texts.py ${shell_source}
          ${PROJECT_SOURCE_DIR}/content ${shell}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/page_texts.py ${shell_source} ${text_table_files}
  COMMENT "Putting the page's texts in every language into the page" VERBATIM)
add_custom_target(driftwood_web_shell DEPENDS ${shell})
add_dependencies(driftwood driftwood_web_shell)
set_target_properties(driftwood PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_options(driftwood PRIVATE
  # The linker's size optimisation (after the compile's -Os): the .wasm drops from 3.7 to 2.95 MB.
  -Oz
  -sMINIFY_HTML=0
  "SHELL:--preload-file ${web_content}@/content"
  "SHELL:--preload-file ${web_font}@${full_font}"
  -lidbfs.js
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_driftwood_pause,_driftwood_resume,_driftwood_back,_driftwood_stop,_driftwood_export_save"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,ENV"
  -sFORCE_FILESYSTEM=1
  # The smaller allocator, and no code for running outside a browser page.
  -sMALLOC=emmalloc
  -sENVIRONMENT=web
)
if(EXISTS ${shell_source})
  target_link_options(driftwood PRIVATE "SHELL:--shell-file ${shell}")
  set_property(TARGET driftwood APPEND PROPERTY LINK_DEPENDS ${shell})
endif()
set_property(TARGET driftwood APPEND PROPERTY LINK_DEPENDS ${web_font} ${web_content_stamp})
# The page is served as the folder's index; the module keeps the game's name.
add_custom_command(TARGET driftwood POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy driftwood.html index.html
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)
