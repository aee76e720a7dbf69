-- What the demo needs so that every path of the windows can be tried on it.

-- Slip e-mail: company 1 sends its slips with the collection template (sender financeiro@kolva.com.br),
-- and client 1 (entity 111) has a financial address to send them to.
UPDATE KOLVA_FIN.PARAMETROS SET ID_AUTO_TEXTO = 1 WHERE CODIGO_EMPRESA = 1;
INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)
VALUES (16, 111, 'FI', 'financeiro@bompreco.com.br');
