# The WebAssembly build (the wasm preset, with Debian's emscripten): two programs from the engine's
# sources, each a .js file that runs in a browser's Web Worker or under Node (see
# core/platform_wasm.cpp and core/platform_wasm_host.js).
#
#   galvorin.js (+ .wasm, + galvorin.worker.js)  searches on several threads (emscripten's
#     pthreads); it needs SharedArrayBuffer, which a browser gives only a cross-origin isolated
#     page, and Node always gives. The command loop runs on a thread of its own (PROXY_TO_PTHREAD)
#     so that the worker's own thread is always free to take the page's messages.
#   galvorin-single.js (+ .wasm)  has no threads, for every other page: the command loop runs the
#     searches itself and lets the worker's event loop in through Asyncify.
#
# Memory: the module starts with 64 MB and grows on demand up to a fixed ceiling of 2 GB, so a
# Hash of up to about 1 GB can be had (the table is one block; the engine needs the rest). A Hash
# the browser refuses is halved until it fits, and the engine says so on an info line.
# Threads get stacks of the size a Linux thread has, as deep searches need.
#
# The code is compiled for WebAssembly's 128-bit SIMD instructions, which every current browser and
# Node since 16.4 run (Chrome 91, Firefox 89, Safari 16.4), wherever the compiler finds loops to
# vectorise: the engine searched about 8 % more nodes per second with them (bench under Node, seven
# alternated pairs, median ratio 1.085).

set(GALVORIN_WASM_HOST ${CMAKE_SOURCE_DIR}/core/platform_wasm_host.js)
set(GALVORIN_WASM_COMMON_LINK_FLAGS
  -O3
  --pre-js ${GALVORIN_WASM_HOST}
  -sENVIRONMENT=web,worker,node
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMAXIMUM_MEMORY=2GB
  -sTOTAL_STACK=8MB
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_galvorin_input_line,_galvorin_input_end")

# One engine library for each program: code compiled for threads uses shared memory and cannot
# link into a program without them.
function(galvorin_wasm_program target output threads)
  add_library(${target}_engine STATIC ${GALVORIN_SOURCES})
  target_include_directories(${target}_engine PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target}_engine PRIVATE ${GALVORIN_WARNINGS} PUBLIC -msimd128)
  add_executable(${target} uci/main.cpp)
  target_compile_options(${target} PRIVATE ${GALVORIN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${target}_engine)
  target_link_options(${target} PRIVATE ${GALVORIN_WASM_COMMON_LINK_FLAGS} ${ARGN})
  if(threads)
    target_compile_options(${target}_engine PUBLIC -pthread)
    target_link_options(${target} PRIVATE -pthread)
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} SUFFIX ".js"
    LINK_DEPENDS ${GALVORIN_WASM_HOST})
endfunction()

galvorin_wasm_program(galvorin galvorin ON
  -sPROXY_TO_PTHREAD=1
  -sPTHREAD_POOL_SIZE=2
  -sDEFAULT_PTHREAD_STACK_SIZE=8MB
  -Wno-pthreads-mem-growth)

galvorin_wasm_program(galvorin_single galvorin-single OFF
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=262144)
