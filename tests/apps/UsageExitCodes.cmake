# Every program answers a usage error with exit code 2 and --help with 0;
# a device file it cannot use is no usage error, but a failure (1).
# Run: cmake -DPLAYER=... -DPACK=... -DSERVER=... -DBOTS=... [-DEMULATOR=...] -P UsageExitCodes.cmake
# (EMULATOR: what runs the programs of a cross build)
cmake_minimum_required(VERSION 3.25)
set(cases
  "PLAYER|--help|0"
  "PLAYER|--no-such-option|2"
  "PLAYER|--package,/tmp,--frames,many|2"
  "PLAYER||2"
  "PLAYER|--package,/tmp,--size,12|2"
  "PLAYER|--package,/tmp,--size,0x720|2"
  "PLAYER|--package,/tmp,--size,1280x|2"
  "PLAYER|--package,/tmp,--size,-1280x720|2"
  "PLAYER|--package,/tmp,--size,wide|2"
  "PLAYER|--package,/tmp,--size,99999x720|2"
  "PLAYER|--package,/tmp,--window,--headless|2"
  "PLAYER|--package,/tmp,--no-draw,--headless|2"
  "PLAYER|--package,/tmp,--no-draw,--window|2"
  "PLAYER|--package,/tmp,--no-draw,--frames,1,--screenshot,shot.png|2"
  "PLAYER|--package,/tmp,--screenshot,shot.png|2"
  "PLAYER|--package,/tmp,--screenshot|2"
  "PLAYER|--package,/tmp,--record|2"
  "PLAYER|--package,/tmp,--replay|2"
  "PLAYER|--package,/tmp,--device,/no/such/device.json|1"
  "PLAYER|--package,/tmp,--watch|2"
  "PLAYER|--package,/tmp,--watch,/no/such/folder|2"
  "PLAYER|--package,/tmp,--platform,android,--watch,/tmp|2"
  "PLAYER|--package,/tmp,--watch-assets,/no/such/folder|2"
  "PLAYER|--package,/tmp,--debug-wait|2"
  "PLAYER|--package,/tmp,--debug-port,70000|2"
  "PLAYER|--package,/tmp,--source-root,/tmp|2"
  "PACK|--help|0"
  "PACK|--no-such-option|2"
  "PACK|upk,pack|2"
  "PACK|patch,zip,/tmp,--fps,-1|2"
  "PACK|bundle,assets,--help|0"
  "PACK|bundle,assets,/tmp|2"
  "PACK|bundle,assets,/no/such/folder,/tmp/out|2"
  "PACK|atlas,--help|0"
  "PACK|atlas,/tmp|2"
  "PACK|api,--help|0"
  "PACK|api|2"
  "PACK|atlas,/no/such/folder,/tmp/out|2"
  "PACK|atlas,/tmp,/tmp/out,--spacing,-1|2"
  "SERVER|--help|0"
  "SERVER|--no-such-option|2"
  "SERVER|--port,many|2"
  "SERVER|--demo|2"
  "SERVER|--http-root,/no/such/folder,--http-port,0|2"
  "SERVER|--http-root,/tmp|2"
  "SERVER|--status|2"
  "BOTS|--help|0"
  "BOTS|merge,--help|0"
  "BOTS||2"
  "BOTS|--package,/tmp,--bot,/etc/hostname|2"
  "BOTS|--package,/tmp,--bot,/etc/hostname,--server,nohost|2"
  "BOTS|--package,/tmp,--bot,/etc/hostname,--server,127.0.0.1:1,--shard,2/2|2"
  "BOTS|--package,/tmp,--bot,/etc/hostname,--server,127.0.0.1:1,--max-p99,login|2"
  "BOTS|--package,/tmp,--bot,/etc/hostname,--server,127.0.0.1:1,--count,0|2"
  "BOTS|merge|2"
  "BOTS|merge,/etc/hostname|3"
  "PACK|release,--help|0"
  "PACK|release,--from,/tmp,--to,/tmp|2"
  "PACK|release,--from,/no/such/folder,--to,/tmp,--out,/tmp/r|2"
  "PACK|release,--from,/tmp,--to,/tmp,--out,/tmp/r,--step,huge|2")
set(faults 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 program)
  list(GET parts 1 arguments)
  list(GET parts 2 expected)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${EMULATOR} ${${program}} ${arguments} RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
  if(NOT code STREQUAL expected)
    message("${program} ${arguments}: exit code ${code}, expected ${expected}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} program(s) broke the exit code convention")
endif()
