# keld_descricao_visao(): the view's stored description, generated at build time from its Qt
# Designer file by tools/layout/gerar_descricao.py (Python 3 of the build machine, also when
# cross-compiling). Targets that read it link keld_descricao, which gives them the include
# directory of "sheet/TfrmTesteDescricao.inc" and builds it before they compile.
function(keld_descricao_visao)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(saida ${CMAKE_BINARY_DIR}/generated/sheet/TfrmTesteDescricao.inc)
  add_custom_command(OUTPUT ${saida}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/layout/gerar_descricao.py
            ${CMAKE_SOURCE_DIR}/src/sheet/TfrmTeste.ui ${saida}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/sheet/TfrmTeste.ui ${CMAKE_SOURCE_DIR}/tools/layout/gerar_descricao.py
    COMMENT "Describing the view's layout (TfrmTeste.ui)")
  add_custom_target(keld_descricao_gerada DEPENDS ${saida})
  add_library(keld_descricao INTERFACE)
  target_include_directories(keld_descricao INTERFACE ${CMAKE_BINARY_DIR}/generated)
  add_dependencies(keld_descricao keld_descricao_gerada)
endfunction()
