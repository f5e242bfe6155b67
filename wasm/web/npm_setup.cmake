# The browser test's set-up: puppeteer-core and what it needs, exactly as
# package-lock.json pins them, installed by `npm ci` into a folder of the
# build tree (never the sources); no browser is downloaded, and no package's
# scripts run.
#
#   cmake -DNPM=... -DSOURCE=<wasm/web> -DDESTINATION=<folder> -P npm_setup.cmake
foreach(variable NPM SOURCE DESTINATION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "npm_setup.cmake needs -D${variable}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DESTINATION})
execute_process(
  COMMAND ${NPM} ci --prefix ${DESTINATION} --prefer-offline --no-audit --no-fund --ignore-scripts
  RESULT_VARIABLE status
  TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci into ${DESTINATION} failed: ${status}")
endif()
