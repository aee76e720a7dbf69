-- A receipt is written only for what is still open on its title, checked as the row is written
-- (inside the writing transaction, which holds the database's write lock): a title settled, or
-- settled in part, by another desk since this desk read it refuses a receipt beyond what is left,
-- and the whole statement (and the transaction the window rolls back on the error) writes nothing.
-- Open = amount - abatement - the gross amounts of its receipt rows; a title that its receipts
-- settled takes no further receipt, not even one of no amount. (A title recorded as settled without
-- receipt rows, as older data has it, is checked by its amount only.) A title that nobody received
-- anything of yet may be received for more than its amount: the clerk confirmed that against the
-- whole amount, and no other desk changed it (that desk's receipt row would be there).
-- LIMITE is the most a further receipt may take: below any amount for a title that its receipts settled
-- (so that even a receipt of no amount is refused), what is open once it has receipts, and none
-- (NULL: nothing refused) while nothing was received of it.
CREATE VIEW "KOLVA_FIN.__TITULO_RECEBER_ABERTO" AS
  SELECT A.SEQUENCIAL_TITULO_RECEBER,
         CASE WHEN NOT A.RECEBIDO THEN NULL WHEN A.DATA_BAIXA IS NOT NULL THEN -1E300 ELSE A.ABERTO END AS LIMITE
    FROM (SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA,
                 ROUND(COALESCE(T.VALOR, 0) - COALESCE(T.ABATIMENTO, 0) -
                       COALESCE((SELECT SUM(COALESCE(X.VALOR_BRUTO, 0)) FROM "KOLVA_FIN.__RECEBIMENTOS" X
                                  WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0), 2) AS ABERTO,
                 EXISTS (SELECT 1 FROM "KOLVA_FIN.__RECEBIMENTOS" X
                          WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) AS RECEBIDO
            FROM "KOLVA_FIN.TITULO_RECEBER" T) A;
CREATE TRIGGER "KOLVA_FIN.__RECEBIMENTO_TITULO_BI" BEFORE INSERT ON "KOLVA_FIN.RECEBIMENTO_TITULO" BEGIN
  SELECT RAISE(ABORT, 'ORA-20090: Título a receber já liquidado ou sem saldo para este recebimento (outro usuário o liquidou). Pesquise os títulos novamente.')
    FROM "KOLVA_FIN.__TITULO_RECEBER_ABERTO" A
   WHERE A.SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER AND ROUND(COALESCE(NEW.VALOR_BRUTO, 0), 2) > A.LIMITE;
END;
CREATE TRIGGER "KOLVA_FIN.__RECEBIMENTO_FATURA_BI" BEFORE INSERT ON "KOLVA_FIN.RECEBIMENTO_FATURA" BEGIN
  SELECT RAISE(ABORT, 'ORA-20090: Título a receber já liquidado ou sem saldo para este recebimento (outro usuário o liquidou). Pesquise os títulos novamente.')
    FROM "KOLVA_FIN.__TITULO_RECEBER_ABERTO" A
   WHERE A.SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER AND ROUND(COALESCE(NEW.VALOR_BRUTO, 0), 2) > A.LIMITE;
END;
CREATE TRIGGER "KOLVA_FIN.__RECEBIMENTO_CHEQUE_BI" BEFORE INSERT ON "KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE" BEGIN
  SELECT RAISE(ABORT, 'ORA-20090: Título a receber já liquidado ou sem saldo para este recebimento (outro usuário o liquidou). Pesquise os títulos novamente.')
    FROM "KOLVA_FIN.__TITULO_RECEBER_ABERTO" A
   WHERE A.SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER AND ROUND(COALESCE(NEW.VALOR_BRUTO, 0), 2) > A.LIMITE;
END;
