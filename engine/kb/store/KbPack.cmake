# Build rules for the enciphered data files of the bundle, made by purgo-kb-pack (tools/kb-pack).
#
#   purgo_kb_pack(<plain source> <output name> [OUTPUT_DIR <dir>] [TARGET <variable>])
#     Enciphers <plain source> (relative to the calling folder) at build time into
#     ${PURGO_CONTENTS_DIR}/Resources/<output name>, or into OUTPUT_DIR. The work hangs on a
#     target built with ALL, whose name is stored in <variable> when TARGET is given.
#       purgo_kb_pack(${PROJECT_SOURCE_DIR}/resources/kb/KnowledgeBase.xml auth.cer)
#
#   purgo_kb_signing_public_key()
#     Puts the public key that downloaded rule files are checked with into the bundle,
#     read-only, as Contents/Resources/kb-signing-public.pem. The key is the one named by the
#     cache variable PURGO_KB_SIGNING_KEY (a public key, PEM or raw, or a private key PEM); when
#     that is empty, a development key pair is made once in <build>/kb-signing/ and its
#     private key signs files for local servers only.

set(PURGO_KB_SIGNING_KEY "" CACHE FILEPATH
  "Public (or private) Ed25519 key file whose public key the bundle trusts for rule-file updates")

function(purgo_kb_pack source output_name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;TARGET" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${PURGO_CONTENTS_DIR}/Resources)
  endif()
  get_filename_component(input ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${ARG_OUTPUT_DIR}/${output_name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
    COMMAND purgo-kb-pack pack ${input} ${output}
    DEPENDS ${input} purgo-kb-pack
    COMMENT "Enciphering ${output_name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${output_name}" id)
  set(target purgo_kbpack_${id})
  set(n 1)
  while(TARGET ${target})
    math(EXPR n "${n} + 1")
    set(target purgo_kbpack_${id}_${n})
  endwhile()
  add_custom_target(${target} ALL DEPENDS ${output})
  if(COMMAND _purgo_note_bundle_part)
    _purgo_note_bundle_part(${target} ${ARG_OUTPUT_DIR})
  endif()
  if(ARG_TARGET)
    set(${ARG_TARGET} ${target} PARENT_SCOPE)
  endif()
endfunction()

function(purgo_kb_signing_public_key)
  set(output ${PURGO_CONTENTS_DIR}/Resources/kb-signing-public.pem)
  if(PURGO_KB_SIGNING_KEY)
    set(key ${PURGO_KB_SIGNING_KEY})
    set(make_key)
  else()
    set(key ${CMAKE_BINARY_DIR}/kb-signing/kb-signing-private.pem)
    add_custom_command(OUTPUT ${key}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/kb-signing
      COMMAND purgo-kb-pack genkey ${key}
      COMMENT "Making a development key pair for rule-file signatures"
      VERBATIM)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PURGO_CONTENTS_DIR}/Resources
    COMMAND purgo-kb-pack pubkey ${key} ${output}
    DEPENDS ${key} purgo-kb-pack
    COMMENT "Putting the rule-file signing key into the bundle"
    VERBATIM)
  add_custom_target(purgo_kb_signing_public_key ALL DEPENDS ${output})
  if(COMMAND _purgo_note_bundle_part)
    _purgo_note_bundle_part(purgo_kb_signing_public_key ${PURGO_CONTENTS_DIR}/Resources)
  endif()
endfunction()
